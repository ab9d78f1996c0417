// The dialog "Cópia de Segurança": the folder of the backups and how many of them the rotation keeps.
#pragma once

#include "tools/BackupRotation.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace app {

class BackupDialog : public QDialog {
    Q_OBJECT
public:
    BackupDialog(const QString& folder, const tools::Rotation& rotation, QWidget* parent = nullptr);

    QString folder() const; // as typed, trimmed
    tools::Rotation rotation() const;

private:
    QLineEdit* m_folderBox = nullptr;
    QSpinBox* m_dailyBox = nullptr;
    QSpinBox* m_weeklyBox = nullptr;
    QSpinBox* m_monthlyBox = nullptr;
    QPushButton* m_backUpButton = nullptr;
};

} // namespace app
