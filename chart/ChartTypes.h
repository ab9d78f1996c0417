// Chart view codes, mark colours, kind texts and canal codes shared by the chart windows, the printout
// and the demo generator.
#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

namespace chart {

// The chart on which a treatment row was made (BDTR.CF); 0 for rows made outside the charts.
enum View : int {
    NoView = 0,
    TopChart = 1,       // TopView
    LateralChart = 2,   // LateralView
    Chart3D = 3,        // View3D
    MilkChart = 4,      // MilkTeethView
    MilkFirstChart = 5, // MilkFirstConsultationView
    FirstChart = 6,     // FirstConsultationView
};

// The upper or the lower arch, for the whole-arch prosthesis commands.
enum class Arch { Upper, Lower };

inline bool isTreatmentView(int view)
{
    return view >= TopChart && view <= MilkChart;
}
inline bool isFindingsView(int view)
{
    return view == MilkFirstChart || view == FirstChart;
}

// Colours as stored in BDTR.CC: 0x00BBGGRR, red in the low byte.
namespace colour {
// Treatment palette.
constexpr qint32 Black = 0;         // restoration
constexpr qint32 Lime = 65280;      // extraction
constexpr qint32 Silver = 12632256; // prosthesis (both palettes)
constexpr qint32 White = 16777215;  // endodontia
constexpr qint32 Purple = 8388736;  // other
constexpr qint32 Descaling = 2;     // whole-arch descaling rows, made outside the charts
// Findings palette.
constexpr qint32 Red = 255;       // decayed
constexpr qint32 Blue = 16711680; // filled
constexpr qint32 Green = 32768;   // extracted
constexpr qint32 Yellow = 65535;  // devitalised
constexpr qint32 Cyan = 16776960; // impacted
// Windows.
constexpr qint32 TreatmentWindow = 16773070; // 0xFFEFCE
constexpr qint32 FindingsWindow = 13565945;  // 0xCEFFF9
} // namespace colour

// A stored 0x00BBGGRR colour as a QColor, and back.
inline QColor toQColor(qint32 stored)
{
    return QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF);
}
inline qint32 fromQColor(const QColor& c)
{
    return qint32(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Kind texts, indexed 0 to 9: the restoration classes, then the canal items.
QString kindText(int kindIndex);
// The caption of canal item 0..4 ("1 Canal" … "Pulpotomia"); its canal code is item + 1.
QString canalCaption(int item);

// TRATAMENTO of a treatment mark by its colour; empty for a colour outside the table.
QString treatmentText(qint32 colour, int kindIndex);
// TRATAMENTO of a finding by its colour; empty for a colour outside the table.
QString findingText(qint32 colour);

// Pointer sizes 1..9 (3 is normal); a mark made at size n is a disc of radius n + 2.
constexpr int NormalPointerSize = 3;
constexpr int PointerSizes = 9;
constexpr int radiusOfSize(int size)
{
    return size + 2;
}

// Pointer shape numbers: 1..9 the size pointers; 10..14 the canal pointers.
constexpr int sizePointer(int size)
{
    return size;
}
// Canal code 1..5 → CURSOR_14 ("1 Canal") … CURSOR_10 ("Pulpotomia").
constexpr int canalPointer(int canalCode)
{
    return 15 - canalCode;
}

} // namespace chart
