// A folder box, three counts and the two buttons; "Fazer a cópia" only with a folder typed.
#include "app/BackupDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace app {

namespace {

// The object name lets a box be found by name. setValue clamps to the range, so a saved 400 days
// shows as 366.
QSpinBox* countBox(const QString& name, int value, int most)
{
    auto* box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(0, most);
    box->setValue(value);
    return box;
}

} // namespace

BackupDialog::BackupDialog(const QString& folder, const tools::Rotation& rotation, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(u"Cópia de Segurança"_s);
    auto* layout = new QVBoxLayout(this);

    auto* folderLabel = new QLabel(u"&Pasta onde guardar as cópias de segurança (de preferência noutro disco):"_s);
    m_folderBox = new QLineEdit(folder);
    m_folderBox->setObjectName(u"folderBox"_s);
    m_folderBox->setMinimumWidth(420);
    // The '&' in the label's text gives a mnemonic that moves the focus to the folder box.
    folderLabel->setBuddy(m_folderBox);
    layout->addWidget(folderLabel);
    layout->addWidget(m_folderBox);

    layout->addWidget(new QLabel(u"Das cópias desta pasta, guardar a mais recente de cada um dos últimos:"_s));
    auto* counts = new QGridLayout;
    m_dailyBox = countBox(u"dailyBox"_s, rotation.daily, 366);
    m_weeklyBox = countBox(u"weeklyBox"_s, rotation.weekly, 520);
    m_monthlyBox = countBox(u"monthlyBox"_s, rotation.monthly, 1200);
    const std::pair<QSpinBox*, QString> rows[] = {
        {m_dailyBox, u"&dias"_s}, {m_weeklyBox, u"&semanas"_s}, {m_monthlyBox, u"&meses"_s}};
    int row = 0;
    // Each box goes in column 0 with its caption in column 1, and each caption's mnemonic focuses
    // its box.
    for (const auto& [box, caption] : rows) {
        auto* label = new QLabel(caption);
        label->setBuddy(box);
        counts->addWidget(box, row, 0);
        counts->addWidget(label, row++, 1);
    }
    // The empty third column takes all the spare width, which keeps the boxes and captions
    // together at the left.
    counts->setColumnStretch(2, 1);
    layout->addLayout(counts);
    layout->addWidget(new QLabel(u"As outras cópias são apagadas; a mais recente de todas fica sempre."_s));

    auto* buttons = new QDialogButtonBox;
    m_backUpButton = buttons->addButton(u"&Fazer a cópia"_s, QDialogButtonBox::AcceptRole);
    m_backUpButton->setObjectName(u"backUpButton"_s);
    m_backUpButton->setDefault(true);
    QPushButton* cancel = buttons->addButton(u"Cancelar"_s, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"cancelButton"_s);
    // The accept-role button emits accepted, which becomes QDialog::accept and so the dialog's own
    // accepted signal that BackupCommands listens to.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The button follows the text as it is typed. A folder of spaces only counts as empty.
    connect(m_folderBox, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_backUpButton->setEnabled(!text.trimmed().isEmpty()); });
    // Needed as well because the text given to the constructor raised no textChanged through the
    // connection above.
    m_backUpButton->setEnabled(!folder.trimmed().isEmpty());
    layout->addWidget(buttons);
}

QString BackupDialog::folder() const
{
    // Trimmed, so blanks typed around the path are not part of the folder.
    return m_folderBox->text().trimmed();
}

tools::Rotation BackupDialog::rotation() const
{
    // The values go in the order daily, weekly, monthly to fill the Rotation.
    return {m_dailyBox->value(), m_weeklyBox->value(), m_monthlyBox->value()};
}

} // namespace app
