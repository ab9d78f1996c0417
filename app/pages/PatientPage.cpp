// Page 0 "Ficha Paciente": the bound boxes of the patient row, the sex guess and the age computation.
#include "app/pages/PatientPage.h"

#include "app/pages/PageWidgets.h"
#include "controls/DBComboBox.h"
#include "controls/DBLookupComboBox.h"
#include "controls/DBMemo.h"
#include "controls/DBRadioGroup.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"
#include "platform/Clock.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace app::pages {

PatientPage::PatientPage(data::DataModule& data, controls::DataSource* patientSource, QWidget* parent)
    : QWidget(parent), m_data(data), m_patients(patientSource)
{
    // Object names are set throughout the page so each widget can be found by name; the boxes
    // built through the edit lambda below keep none.
    setObjectName(u"PatientPage"_s);
    // The list of health systems gets its own source owned by the page, but its errors go to the
    // patient source's reporter, so all of the page's data errors end up in one place.
    m_healthSystemsSource = new controls::DataSource(&data.healthSystems, this);
    m_healthSystemsSource->setObjectName(u"healthSystemsSource"_s);
    m_healthSystemsSource->setErrorReporter(
        [patientSource](const QString& message) { patientSource->reportError(message); });

    // One shared look for every ordinary box on the page; only the name and file number boxes use
    // Look::name().
    const controls::Look field = controls::Look::patientField();
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);

    // The caption becomes the buddy label of its box, so the caption's mnemonic and clicks lead to
    // that box.
    auto caption = [this](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setBuddy(buddy);
        return label;
    };
    // Captures by reference, which holds because it is called only while the constructor runs;
    // every box it makes is bound to the patient source with the shared field look.
    auto edit = [&](const QString& name, const QString& hint, bool upper) {
        return boundEdit(patientSource, {name, hint, upper}, field, this);
    };
    // Each cell is one row high; columns gives the horizontal span, so a box with columns 5 at
    // column 3 fills columns 3 to 7 of the eight-column grid.
    auto place = [grid](QWidget* widget, int row, int column, int columns = 1) {
        grid->addWidget(widget, row, column, 1, columns);
    };

    // Row 0: file number and name.
    m_nameBox = boundEdit(patientSource, {u"NOME"_s, u"Nome do Paciente"_s, true}, controls::Look::name(), this);
    m_nameBox->setObjectName(u"nameBox"_s);
    m_fileNumberBox =
        boundEdit(patientSource, {u"NF"_s, u"Número de Ficha do Paciente"_s, false}, controls::Look::name(), this);
    m_fileNumberBox->setObjectName(u"fileNumberBox"_s);
    // The file number is shown but never typed: read-only and disabled, so it also takes no focus
    // and is left out of the tab chain below.
    m_fileNumberBox->setReadOnly(true);
    m_fileNumberBox->setEnabled(false);
    m_fileNumberBox->setMaximumWidth(90);
    m_fileNumberLabel = caption(u"Ficha Nº."_s, m_fileNumberBox);
    m_fileNumberLabel->setObjectName(u"fileNumberLabel"_s);
    m_nameLabel = caption(u"Nome"_s, m_nameBox);
    m_nameLabel->setObjectName(u"nameLabel"_s);
    place(m_fileNumberLabel, 0, 0);
    place(m_fileNumberBox, 0, 1);
    place(m_nameLabel, 0, 2);
    place(m_nameBox, 0, 3, 5);
    // Leaving the name box fills SEXO from the first name; a menu or pop-up taking the focus does
    // not count as leaving, so the guess is not made midway through typing.
    connect(m_nameBox, &PageEdit::exited, this, &PatientPage::guessSex);

    // Row 1: address.
    PageEdit* morada = edit(u"MORADA"_s, u"Morada do Paciente"_s, true);
    place(caption(u"Morada"_s, morada), 1, 0);
    place(morada, 1, 1, 7);

    // Row 2: postal code and town, date of birth and age.
    m_postalCodeBox = edit(u"CPOSTAL"_s, u"Código Postal"_s, true);
    m_postalCodeBox->setObjectName(u"postalCodeBox"_s);
    m_postalCodeBox->setMaximumWidth(90);
    PageEdit* cidade = edit(u"CIDADE"_s, u"Localidade do Código Postal"_s, true);
    PageEdit* nascimento = edit(u"DNASC"_s, u"Data de Nascimento"_s, false);
    m_ageBox = edit(u"IDADE"_s, u"Idade do Paciente"_s, false);
    m_ageBox->setObjectName(u"ageBox"_s);
    m_ageBox->setMaximumWidth(60);
    // The age is worked out anew each time the user enters its box, so a changed DNASC is
    // reflected as soon as the age box is reached.
    connect(m_ageBox, &PageEdit::entered, this, &PatientPage::computeAge);
    place(caption(u"C.P."_s, m_postalCodeBox), 2, 0);
    place(m_postalCodeBox, 2, 1);
    place(cidade, 2, 2, 2);
    place(caption(u"Dt. Nasc."_s, nascimento), 2, 4);
    place(nascimento, 2, 5);
    place(caption(u"Idade"_s, m_ageBox), 2, 6);
    place(m_ageBox, 2, 7);

    // Rows 3 and 4: telephones, sex, profession and marital status.
    PageEdit* telefone = edit(u"TELEF"_s, u"Telefone do Paciente"_s, true);
    PageEdit* movel = edit(u"movel"_s, u"Telefone do Paciente"_s, true);
    place(caption(u"Telf."_s, telefone), 3, 0);
    place(telefone, 3, 1);
    place(caption(u"Telem."_s, movel), 3, 2);
    place(movel, 3, 3);
    m_sexGroup = new controls::DBRadioGroup(u"Sexo"_s, this);
    m_sexGroup->setObjectName(u"sexGroup"_s);
    m_sexGroup->setDataSource(patientSource);
    m_sexGroup->setDataField(u"SEXO"_s);
    // The stored values M and F are the same ones that sexFromName returns, so a guessed sex
    // selects one of the two buttons.
    m_sexGroup->setItems({u"Masculino"_s, u"Feminino"_s}, {u"M"_s, u"F"_s});
    m_sexGroup->setColumns(2);
    setHint(m_sexGroup, u"Sexo do Paciente"_s);
    // The group spans two rows (3 and 4) and columns 4 to 7, to the right of the telephone and
    // profession rows.
    grid->addWidget(m_sexGroup, 3, 4, 2, 4);

    PageEdit* profissao = edit(u"PROF"_s, u"Profissão do Paciente"_s, true);
    m_maritalStatusBox = new controls::DBComboBox(this);
    m_maritalStatusBox->setObjectName(u"maritalStatusBox"_s);
    m_maritalStatusBox->setDataSource(patientSource);
    m_maritalStatusBox->setDataField(u"ESTADO"_s);
    m_maritalStatusBox->setItems({u"SOLTEIRO"_s, u"CASADO"_s, u"DIVORCIADO"_s, u"VIÚVO"_s});
    controls::setFocusLook(m_maritalStatusBox, field);
    place(caption(u"Profissão"_s, profissao), 4, 0);
    place(profissao, 4, 1);
    place(caption(u"Est. Civíl"_s, m_maritalStatusBox), 4, 2);
    place(m_maritalStatusBox, 4, 3);

    // Row 5: place of birth and tax number.
    PageEdit* naturalidade = edit(u"NATUR"_s, u"Naturalidade"_s, true);
    PageEdit* contribuinte = edit(u"NCONTRIB"_s, u"Nº. Contribuinte do Paciente"_s, false);
    place(caption(u"Naturalidade"_s, naturalidade), 5, 0);
    place(naturalidade, 5, 1);
    place(caption(u"Contrib."_s, contribuinte), 5, 2);
    place(contribuinte, 5, 3);

    // Row 6: health system, beneficiary number, share paid by the patient.
    m_healthSystemBox = new controls::DBLookupComboBox(this);
    m_healthSystemBox->setObjectName(u"healthSystemBox"_s);
    m_healthSystemBox->setDataSource(patientSource);
    m_healthSystemBox->setDataField(u"BENIF"_s);
    m_healthSystemBox->setListSource(m_healthSystemsSource);
    // Key and list field are both SIGLA, so the list shows the same code that is stored in BENIF.
    m_healthSystemBox->setKeyField(u"SIGLA"_s);
    m_healthSystemBox->setListField(u"SIGLA"_s);
    setHint(m_healthSystemBox, u"Sistema de Saúde do Paciente"_s);
    controls::setFocusLook(m_healthSystemBox, field);
    PageEdit* beneficiario = edit(u"BENIFIC"_s, u"Nº. Benificiário do Paciente"_s, false);
    PageEdit* percentagem = edit(u"PERUTENTE"_s, u"% a pagar pelo Utente estipulada pelo Sist. Saúde"_s, false);
    place(caption(u"Sist. Saúde"_s, m_healthSystemBox), 6, 0);
    place(m_healthSystemBox, 6, 1);
    place(beneficiario, 6, 2, 2);
    place(caption(u"% Utente"_s, percentagem), 6, 4);
    place(percentagem, 6, 5);

    // Row 7: health centre and the patient's number there.
    PageEdit* centro = edit(u"CENTROS"_s, u"Centro de Saúde"_s, true);
    PageEdit* utente = edit(u"NCENTROS"_s, u"Nº. Utente do C.S. do Paciente"_s, true);
    place(caption(u"C.S."_s, centro), 7, 0);
    place(centro, 7, 1, 3);
    place(caption(u"Nº. de Utente"_s, utente), 7, 4);
    place(utente, 7, 5, 3);

    // Row 8: the patient's doctor (active doctors by name; the code is stored) and who recommended.
    m_doctorBox = new controls::DBLookupComboBox(this);
    m_doctorBox->setObjectName(u"doctorBox"_s);
    m_doctorBox->setDataSource(patientSource);
    m_doctorBox->setDataField(u"MEDICO1"_s);
    setHint(m_doctorBox, u"Nome do Médico do Paciente"_s);
    // The combo boxes and the memo are not built by boundEdit, so the shared look is applied to
    // them one by one.
    controls::setFocusLook(m_doctorBox, field);
    PageEdit* recomendado = edit(u"RECOMEND"_s, u"Paciente recomendado por..."_s, true);
    place(caption(u"Médico"_s, m_doctorBox), 8, 0);
    place(m_doctorBox, 8, 1, 3);
    place(caption(u"Recom."_s, recomendado), 8, 4);
    place(recomendado, 8, 5, 3);

    // Row 9: first consultation and number of consultations.
    PageEdit* primeira = edit(u"D1CONS"_s, u"Data da 1ª Consulta"_s, false);
    PageEdit* consultas = edit(u"NCONS"_s, u"Nº. Conultas efectuadas"_s, false);
    place(caption(u"1ª Cons."_s, primeira), 9, 0);
    place(primeira, 9, 1);
    place(caption(u"N.º de Consultas"_s, consultas), 9, 2);
    place(consultas, 9, 3);

    // Row 10: notes.
    m_notesMemo = new controls::DBMemo(this);
    m_notesMemo->setObjectName(u"notesMemo"_s);
    m_notesMemo->setDataSource(patientSource);
    m_notesMemo->setDataField(u"OUTROS"_s);
    m_notesMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHint(m_notesMemo, u"Bloco de Notas para o Paciente"_s);
    controls::setFocusLook(m_notesMemo, field);
    auto* notas = caption(u"Notas"_s, m_notesMemo);
    // Top-aligned so the caption stays level with the first line of the tall memo rather than its
    // middle.
    notas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(notas, 10, 0);
    grid->addWidget(m_notesMemo, 10, 1, 1, 7);
    // Row 10 alone stretches, so extra height goes to the notes memo and the rows above keep their
    // size.
    grid->setRowStretch(10, 1);
    // Extra width is shared by the box columns 1, 3 and 5; the caption columns 0, 2 and 4 keep
    // their natural width.
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);

    // Tab order follows the rows.
    QWidget* previous = m_nameBox;
    // setTabOrder links each pair in turn, so the chain runs from the name box to the notes memo
    // in the order listed, row by row and left to right.
    for (QWidget* next : std::initializer_list<QWidget*>{morada,
                                                         m_postalCodeBox,
                                                         cidade,
                                                         nascimento,
                                                         m_ageBox,
                                                         telefone,
                                                         movel,
                                                         m_sexGroup,
                                                         profissao,
                                                         m_maritalStatusBox,
                                                         naturalidade,
                                                         contribuinte,
                                                         m_healthSystemBox,
                                                         beneficiario,
                                                         percentagem,
                                                         centro,
                                                         utente,
                                                         m_doctorBox,
                                                         recomendado,
                                                         primeira,
                                                         consultas,
                                                         m_notesMemo}) {
        setTabOrder(previous, next);
        previous = next;
    }
}

void PatientPage::showPatientOrder(bool byName)
{
    // Both fonts start from the name label's font, so the two captions differ only in weight.
    QFont bold = m_nameLabel->font();
    bold.setBold(true);
    QFont normal = bold;
    normal.setBold(false);
    m_nameLabel->setFont(byName ? bold : normal);
    m_fileNumberLabel->setFont(byName ? normal : bold);
}

void PatientPage::focusName()
{
    m_nameBox->setFocus();
}

bool PatientPage::pageIsCurrent() const
{
    // Falls back to visibility when the main window has set no callback; a hidden notebook page is
    // not visible, so on its own this stands in for being the current page.
    return isCurrentPage ? isCurrentPage() : isVisible();
}

QString PatientPage::sexFromName(const QString& name)
{
    // Only the first word counts. For "ANA MARIA" the space is at 3, so the letter at 2 is 'A' and
    // the result is "F"; "JOAO" has no space, so its last letter 'O' gives "M". An empty name or
    // one starting with a space gives last = -1, hence "M". Only an upper-case A matches.
    const qsizetype space = name.indexOf(u' ');
    const qsizetype last = space < 0 ? name.size() - 1 : space - 1;
    return last >= 0 && name.at(last) == u'A' ? u"F"_s : u"M"_s;
}

int PatientPage::ageOn(const QDate& birth, const QDate& today)
{
    // Year difference, less one when this year's birthday has not come yet. Born on day 10 of
    // month 5, and today is day 9 of month 5 twenty-four years later: the same month and an
    // earlier day give 24 - 1 = 23. A 29 February birth counts only from 1 March in non-leap
    // years.
    int age = today.year() - birth.year();
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day()))
        --age;
    return age;
}

void PatientPage::guessSex()
{
    // No guess unless page 0 is current and the patient row is in edit or insert; leaving the box
    // while browsing changes nothing.
    if (!pageIsCurrent() || !m_patients->isEditing())
        return;
    engine::Dataset* patients = m_patients->dataset();
    const QString name = patients->fieldByName(u"NOME"_s).asString();
    // An empty name would give "M" from sexFromName; returning early leaves SEXO as it was.
    if (name.isEmpty())
        return;
    m_patients->attempt([&] {
        // edit() is called before the field is written, inside the source's attempt.
        patients->edit();
        patients->fieldByName(u"SEXO"_s).setAsString(sexFromName(name));
    });
}

void PatientPage::computeAge()
{
    if (!m_patients->isActive())
        return;
    engine::Dataset* patients = m_patients->dataset();
    // Nothing to write when there is no row at all, unless a new row is being inserted.
    if (patients->isEmpty() && !patients->isEditing())
        return;
    const engine::Field& birth = patients->fieldByName(u"DNASC"_s);
    // No birth date: IDADE keeps whatever value it has.
    if (birth.isNull())
        return;
    // The date is read before the attempt, and the reference date comes from the data module's
    // clock rather than the system date.
    const QDate born = birth.asDate();
    m_patients->attempt([&] {
        patients->edit();
        patients->fieldByName(u"IDADE"_s).setAsInteger(ageOn(born, m_data.clock().today()));
    });
}

} // namespace app::pages
