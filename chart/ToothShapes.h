// Outlines of teeth as line drawings: seen from above (occlusal) and from the cheek side (crown and roots).
#pragma once

#include <QPainterPath>

namespace chart::shapes {

enum class Kind { Incisor, Canine, Premolar, Molar };

// The kind of a tooth from its FDI number (milk molars are molars).
Kind kindOf(int tooth);

// Seen from above, centred on (0, 0): x runs along the arch (w wide), y across it (h deep),
// +y towards the cheek or lip.
QPainterPath occlusalOutline(Kind kind, double w, double h);
// Grooves, fissures and ridges inside the occlusal outline (open paths).
QPainterPath occlusalDetails(Kind kind, double w, double h, bool lower);
// Small pits at the ends of the grooves, as filled dots.
QPainterPath occlusalPits(Kind kind, double w, double h);

// Seen from the cheek side with the biting edge on y = 0 and the root apex at y = -length;
// x from -w/2 to w/2. The crown runs from y = 0 to about y = -crown.
struct SideTooth {
    QPainterPath crown;
    QPainterPath roots;     // drawn before the crown, which covers their tops
    QPainterPath backRoots; // roots seen through the fork (upper molars), drawn first
    QPainterPath details;   // open lines on the crown
};
struct SideParams {
    Kind kind = Kind::Incisor;
    double width = 10;
    double length = 40;
    double crown = 16;
    bool upper = true;
    bool milk = false;
    bool twoRoots = false; // upper first premolars
};
SideTooth sideTooth(const SideParams& params);

} // namespace chart::shapes
