// Page 2 "Próteses": the name strip, the 32 tooth boxes bound to PROTESE and the picture with its red dots.
#include "app/pages/ProsthesisPage.h"

#include "app/pages/DentitionPicture.h"
#include "app/pages/PageWidgets.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"
#include "engine/EngineError.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace app::pages {

namespace {

// One column of tooth boxes: two quadrants, eight teeth each, with a gap between them.
QWidget* toothColumn(const QList<int>& first, const QList<int>& second, bool numbersLeft, controls::DataSource* source,
                     QList<PageEdit*>& boxes, QWidget* parent)
{
    auto* column = new QWidget(parent);
    auto* grid = new QGridLayout(column);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(3);
    int row = 0;
    auto add = [&](int tooth) {
        // The field name is D followed by the tooth number, so tooth 11 is bound to D11 and the
        // box is named DBEditD11.
        const QString field = u"D%1"_s.arg(tooth);
        PageEdit* box = boundEdit(source, {field, QString(), false}, controls::Look::whiteField(), column);
        box->setObjectName(u"DBEdit"_s + field);
        box->setMinimumWidth(150);
        // Both columns append to the same list, so m_teeth ends up holding 32 boxes in the order
        // 11–18, 41–48, 21–28, 31–38.
        boxes.append(box);
        auto* number = new QLabel(QString::number(tooth), column);
        number->setBuddy(box);
        // numbersLeft puts the number in column 0 and the box in column 1; otherwise they swap, so
        // the numbers sit on the outer edge of each side.
        grid->addWidget(number, row, numbersLeft ? 0 : 1);
        grid->addWidget(box, row, numbersLeft ? 1 : 0);
        ++row;
    };
    for (int tooth : first)
        add(tooth);
    // An empty 14-pixel row between the two quadrants; row is advanced past it so the second
    // quadrant starts below the gap.
    grid->setRowMinimumHeight(row++, 14);
    for (int tooth : second)
        add(tooth);
    // Only the box column stretches, so the number labels keep their natural width.
    grid->setColumnStretch(numbersLeft ? 1 : 0, 1);
    return column;
}

} // namespace

ProsthesisPage::ProsthesisPage(data::DataModule& data, controls::DataSource* patientSource, QWidget* parent)
    : QWidget(parent), m_data(data), m_patients(patientSource)
{
    setObjectName(u"ProsthesisPage"_s);
    // The tooth boxes are bound to this page's own prostheses source, whose errors go through the
    // patient source's reporter.
    m_prosthesesSource = new controls::DataSource(&data.prostheses, this);
    m_prosthesesSource->setObjectName(u"prosthesesSource"_s);
    m_prosthesesSource->setErrorReporter(
        [patientSource](const QString& message) { patientSource->reportError(message); });

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The strip starts empty; showPatientName fills it in.
    m_patientNameLabel = headerStrip(QString(), this);
    m_patientNameLabel->setObjectName(u"patientNameLabel"_s);
    page->addWidget(m_patientNameLabel);

    // The silver panel: right-side teeth on the left, the picture, left-side teeth on the right.
    auto* panel = new QWidget(this);
    panel->setObjectName(u"teethPanel"_s);
    panel->setAutoFillBackground(true);
    QPalette silver = panel->palette();
    silver.setColor(QPalette::Window, storedColour(0xC0C0C0));
    panel->setPalette(silver);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    // Teeth 11–18 above 41–48 go on the left with numbers on the left; 21–28 above 31–38 go on the
    // right with numbers on the right.
    row->addWidget(toothColumn({11, 12, 13, 14, 15, 16, 17, 18}, {41, 42, 43, 44, 45, 46, 47, 48}, true,
                               m_prosthesesSource, m_teeth, panel),
                   1, Qt::AlignTop);
    m_dentitionPicture = new DentitionPicture(panel);
    m_dentitionPicture->setObjectName(u"dentitionPicture"_s);
    row->addWidget(m_dentitionPicture, 0, Qt::AlignCenter);
    row->addWidget(toothColumn({21, 22, 23, 24, 25, 26, 27, 28}, {31, 32, 33, 34, 35, 36, 37, 38}, false,
                               m_prosthesesSource, m_teeth, panel),
                   1, Qt::AlignTop);
    page->addWidget(panel, 1);

    // The name is refreshed on a new current row, on a new dataset, and when NOME itself changes
    // while being edited.
    connect(patientSource, &controls::DataSource::currentChanged, this, &ProsthesisPage::showPatientName);
    connect(patientSource, &controls::DataSource::datasetChanged, this, &ProsthesisPage::showPatientName);
    connect(patientSource, &controls::DataSource::fieldChanged, this, [this](engine::Field* field) {
        if (field && field->name() == u"NOME")
            showPatientName();
    });
    showPatientName();
}

void ProsthesisPage::showPatientName()
{
    // With an inactive source or no NOME field the strip shows the prefix with nothing after it.
    QString name;
    if (m_patients->isActive())
        if (const engine::Field* field = m_patients->dataset()->findField(u"NOME"_s))
            name = field->asString();
    m_patientNameLabel->setText(u"Nome do Paciente : "_s + name);
}

PageEdit* ProsthesisPage::toothBox(int tooth) const
{
    // A linear search of the 32 boxes by bound field; a number with no box, such as 19, finds no
    // D19 and gives null.
    const QString field = u"D%1"_s.arg(tooth);
    for (PageEdit* box : m_teeth)
        if (box->dataField() == field)
            return box;
    return nullptr;
}

void ProsthesisPage::drawProsthesisMarks()
{
    // The clean picture is restored first, so an early return below still clears the dots of the
    // previous patient.
    m_dentitionPicture->restoreClean();
    engine::Dataset& patients = m_data.patients;
    if (!patients.isActive() || patients.isEmpty())
        return;
    // The file number NF is the query's parameter; a null number means no row to look up, so the
    // picture stays clean.
    const QVariant number = patients.fieldByName(u"NF"_s).value();
    if (number.isNull())
        return;
    engine::Query& query = m_data.prosthesisTeeth;
    try {
        // The query is closed before the parameter is set and reopened, so it is read afresh for
        // this patient.
        query.close();
        query.setParam(u"N"_s, number);
        query.open();
        for (int row = 0; row < query.recordCount(); ++row) {
            // DENTE is two digits; an empty or non-numeric one gets no dot.
            bool isNumber = false;
            // The value is trimmed before conversion: " 21" gives 21, while "" fails the
            // conversion and is skipped.
            const int tooth = query.valueAt(row, query.fieldByName(u"DENTE"_s)).toString().trimmed().toInt(&isNumber);
            if (isNumber)
                m_dentitionPicture->markTooth(tooth);
        }
        query.close();
    } catch (const engine::EngineError& error) {
        // On an engine error the query is still closed and the message goes to the patient
        // source's reporter; dots already drawn stay.
        query.close();
        m_patients->reportError(error.message());
    }
}

} // namespace app::pages
