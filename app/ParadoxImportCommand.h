// "Importar Paradox...": a practice's Paradox tables brought into the open, still empty practice, with a
// progress bar.
#pragma once

#include <QString>

class QWidget;

namespace platform {
class Dialogs;
}

namespace app {

// Asks for a table of the folder to import, imports the folder into the practice at location (which
// must hold no patients, treatments or plans yet) and tells the outcome. True when the practice was
// replaced by the imported one: the application must then be started again to work on it.
bool importParadoxTables(QWidget* parent, platform::Dialogs& dialogs, const QString& location);

} // namespace app
