// Laying out the day's list: a title per doctor, a row per appointment with hours, patient, procedure, state and notes.
#include "appointments/widgets/DayListReport.h"

#include "appointments/AppointmentBook.h"
#include "printing/Layout.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace appointments {

namespace {

// Feeds one doctor's appointments to the report engine. count gives the number of rows, and value
// maps each column's field name to the text printed for that row.
class AppointmentRows : public printing::RecordSource {
public:
    AppointmentRows(QList<Appointment> rows, const QHash<QString, QString>& procedures)
        : m_rows(std::move(rows)), m_procedures(procedures)
    {
    }
    int count() override { return int(m_rows.size()); }
    QVariant value(int row, const QString& field) override
    {
        const Appointment& a = m_rows.at(row);
        // Both ends are formatted with hourText; the end comes from Appointment::end().
        if (field == u"hora")
            return hourText(a.start) + u" - "_s + hourText(a.end());
        if (field == u"nome")
            return a.name;
        // A booked name without a file number (patient 0) prints an empty cell.
        if (field == u"ficha")
            return a.patient > 0 ? QString::number(a.patient) : QString();
        // A code missing from the procedure table prints as the code itself.
        if (field == u"exame")
            return m_procedures.value(a.procedure, a.procedure);
        if (field == u"estado")
            return a.state == u"C" ? u"Compareceu"_s : a.state == u"F" ? u"Faltou"_s : QString();
        if (field == u"notas")
            return a.notes;
        return {};
    }

private:
    QList<Appointment> m_rows;
    // This is a reference to the hash held by dayListDocument, which stays alive until layOut has
    // run.
    const QHash<QString, QString>& m_procedures;
};

struct Column {
    QString field;
    QString title;
    double width;
};

// The widths add up to 190. Each column starts at the sum of the widths before it: hora at 0, nome
// at 25, ficha at 80, exame at 94, estado at 134 and notas at 156.
const QList<Column> columns{{u"hora"_s, u"Hora"_s, 25},     {u"nome"_s, u"Paciente"_s, 55},
                            {u"ficha"_s, u"Ficha"_s, 14},   {u"exame"_s, u"Procedimento"_s, 40},
                            {u"estado"_s, u"Estado"_s, 22}, {u"notas"_s, u"Notas"_s, 34}};

} // namespace

printing::Document dayListDocument(AppointmentBook& book, const QDate& day)
{
    const QHash<QString, QString> procedures = book.procedureNames();
    const QList<Appointment> all = book.appointments({}, day, day);
    const QString dayText =
        QLocale(QLocale::Portuguese, QLocale::Portugal).toString(day, u"dddd, d 'de' MMMM 'de' yyyy"_s);
    std::vector<std::unique_ptr<AppointmentRows>> sources;
    std::vector<std::unique_ptr<printing::Report>> reports;
    // Appointments of doctors missing from activeDoctors are not printed, and a doctor with
    // nothing booked that day gets no report.
    for (const BookDoctor& doctor : book.activeDoctors()) {
        QList<Appointment> rows;
        for (const Appointment& a : all)
            if (a.doctor == doctor.code)
                rows.append(a);
        if (rows.isEmpty())
            continue;
        // The two vectors own the row sources and the reports. report->source is a raw pointer
        // into sources, so both vectors must outlive layOut below.
        sources.push_back(std::make_unique<AppointmentRows>(rows, procedures));
        auto report = std::make_unique<printing::Report>();
        report->name = u"Marcações - "_s + doctor.name;
        report->printDate = day;
        report->source = sources.back().get();
        const double width = report->printableWidth();
        report->titleBand.height = 16;
        report->titleBand.items = {
            printing::Item::label({0, 0, width, 8}, u"Marcações - "_s + doctor.name, {14, true}),
            printing::Item::label({0, 8, width, 6}, dayText, {10}),
        };
        report->columnHeader.height = 7;
        report->detail.height = 6;
        double x = 0;
        for (const Column& c : columns) {
            // Each cell is one unit narrower than its column, leaving a gap before the next one;
            // header titles also get a bottom frame line.
            printing::Item title = printing::Item::label({x, 0, c.width - 1, 6}, c.title, {9, true});
            title.frame.bottom = true;
            report->columnHeader.items.append(title);
            printing::Item value = printing::Item::field({x, 0.5, c.width - 1, 5}, c.field, {9});
            value.stretch = true;
            report->detail.items.append(value);
            x += c.width;
        }
        report->pageFooter.height = 6;
        printing::Item page{};
        page.kind = printing::ItemKind::PageNumber;
        // A 40-unit box that ends at the right edge of the printable width.
        page.rect = {width - 40, 0, 40, 5};
        page.text = u"Página "_s;
        page.style = {8};
        page.alignment = Qt::AlignRight;
        report->pageFooter.items.append(page);
        reports.push_back(std::move(report));
    }
    QList<const printing::Report*> job;
    for (const auto& report : reports)
        job.append(report.get());
    // When no doctor has appointments, the result is an empty Document.
    if (job.isEmpty())
        return {};
    return printing::layOut(u"Marcações de "_s + day.toString(u"dd-MM-yyyy"_s), job);
}

} // namespace appointments
