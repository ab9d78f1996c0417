// The printout's reports, laid out in millimetres on their bands.
#include "printout/PrintoutReports.h"

#include "printing/Layout.h"
#include "printout/ChartCapture.h"
#include "printout/LegendPicture.h"

#include <QDir>
#include <QImageReader>

using namespace Qt::StringLiterals;
using printing::Band;
using printing::Item;
using printing::TextStyle;

namespace printout {

namespace {

const QString Family = u"Arial"_s;
const QColor Silver(192, 192, 192);
const QColor AlertFill(255, 190, 190);
// Labels are bold italic and values plain, both at 10 points.
const TextStyle LabelStyle{10, true, true};
const TextStyle ValueStyle{10, false, false};

// The frame shared by the three list reports: clinic name on every page, title and patient name once,
// page number and date at the bottom of every page.
printing::Report framedReport(const QString& title, const PrintoutFrame& frame, const QSizeF& pageSize,
                              const QMarginsF& margins)
{
    printing::Report r;
    r.name = title;
    r.pageSize = pageSize;
    r.margins = margins;
    r.fontFamily = Family;
    r.printDate = frame.today;
    // Page width minus the side margins, e.g. 210 − 10 − 10 = 190 mm.
    const double w = r.printableWidth();
    r.pageHeader = {6, {Item::label({0, 0, w, 4}, frame.clinicName, {9})}};
    r.titleBand = {15,
                   {Item::label({0, 1, w, 7}, title, {14, true, true}, Qt::AlignHCenter),
                    Item::label({0, 9, w, 4}, frame.patientName, {9, false, true}, Qt::AlignRight)}};
    // The page number and date are built by hand because Item has no factory for these kinds.
    Item page;
    page.kind = printing::ItemKind::PageNumber;
    page.rect = {0, 1.5, 60, 4};
    page.text = u"Pág. "_s;
    page.style = {8};
    Item date;
    date.kind = printing::ItemKind::PrintDate;
    // Placed so its right edge meets the right margin.
    date.rect = {w - 60, 1.5, 60, 4};
    date.style = {8};
    date.alignment = Qt::AlignRight;
    r.pageFooter = {6, {page, date}};
    return r;
}

// Lays out the rows of label–value pairs of the clinical file.
class FormRows {
public:
    // Items are appended to the referenced band, which must outlive this object; rows start at y =
    // 0.
    FormRows(Band& band, double width) : m_band(band), m_width(width) {}

    void bar()
    {
        // A 2.5 mm bar 1 mm below y; advancing 4.5 mm leaves 1 mm below it, and the row is closed
        // so a later pair cannot trim a value above the bar.
        m_band.items.append(Item::bar({0, m_y + 1, m_width, 2.5}, Silver));
        m_y += 4.5;
        m_rowValue = -1;
    }
    // A label and, after it on the same line, a value; the next pair starts further right. The value
    // has the room up to the next pair (or the right margin) and is fitted into it.
    Item& pair(double x, const QString& label, const QString& field, TextStyle labelStyle = LabelStyle)
    {
        if (m_rowValue >= 0) {
            // Trims the row's previous value to end Gap before this label, never below zero: a
            // value at x = 20 followed by a pair at 65 gets 65 − 2 − 20 = 43 mm.
            QRectF& before = m_band.items[m_rowValue].rect;
            before.setWidth(std::max(0.0, x - Gap - before.left()));
        }
        m_band.items.append(Item::label({x, m_y, 0, RowHeight}, label, labelStyle));
        // The value starts 1.5 mm after the label's text, measured in the label's own style.
        const double valueX = x + printing::textWidth(label, printing::reportFont(Family, labelStyle)) + 1.5;
        // The value reaches the right edge until a later pair on the row trims it; fit makes a
        // long value shrink and then wrap.
        Item value = Item::field({valueX, m_y, m_width - valueX, RowHeight}, field, ValueStyle);
        value.fit = true;
        m_band.items.append(value);
        // An index rather than a reference, because appending to the list can reallocate it; the
        // reference returned here is only valid until the next append.
        m_rowValue = int(m_band.items.size()) - 1;
        return m_band.items.last();
    }
    Item& yesNo(double x, const QString& label, const QString& field)
    {
        Item& value = pair(x, label, field);
        // Exactly "True" prints "Sim"; every other value, empty included, prints "Não", since
        // otherwise is checked before whenEmpty.
        value.choices = {{u"True"_s, u"Sim"_s}};
        value.otherwise = u"Não"_s;
        return value;
    }
    // A condition of the grid: "Sim" when ticked, otherwise blank.
    void condition(double x, const QString& label, const QString& field)
    {
        Item& value = pair(x, label, field);
        value.choices = {{u"True"_s, u"Sim"_s}};
        // An empty otherwise blanks every value that is not exactly "True".
        value.otherwise = QString();
    }
    // A label and words after it on a band of colour, on as many rows as the words need.
    void banner(const QString& label, const QString& words, const QColor& fill)
    {
        const QFont font = printing::reportFont(Family, LabelStyle);
        // The label starts 1 mm in and the words 2 mm after it, with 1 mm left free on the right.
        const double wordsX = 1 + printing::textWidth(label, font) + 2;
        const double wordsWidth = m_width - wordsX - 1;
        // A greedy wrap: a word starts a new line only when the line already holds text and would
        // grow too wide, so a single word wider than the room still takes a line of its own.
        QStringList lines{QString()};
        for (const QString& word : words.split(u' ', Qt::SkipEmptyParts)) {
            const QString longer = lines.last().isEmpty() ? word : lines.last() + u' ' + word;
            if (!lines.last().isEmpty() && printing::textWidth(longer, font) > wordsWidth)
                lines.append(word);
            else
                lines.last() = longer;
        }
        // The colour bar covers every line, e.g. three lines give 18 mm; the label is printed on
        // the first line only.
        m_band.items.append(Item::bar({0, m_y, m_width, lines.size() * RowHeight}, fill));
        m_band.items.append(Item::label({1, m_y, wordsX - 1, RowHeight}, label, LabelStyle));
        for (const QString& line : std::as_const(lines)) {
            m_band.items.append(Item::label({wordsX, m_y, wordsWidth, RowHeight}, line, {10, true, false}));
            // next() moves down one row per line and closes the row.
            next();
        }
    }
    void label(double x, const QString& text)
    {
        m_band.items.append(Item::label({x, m_y, 0, RowHeight}, text, LabelStyle));
    }
    void next()
    {
        m_y += RowHeight;
        m_rowValue = -1;
    }
    double y() const { return m_y; }

    static constexpr double RowHeight = 6;
    static constexpr double Gap = 2; // between a value's room and the next label

private:
    Band& m_band;
    double m_width;
    double m_y = 0;
    int m_rowValue = -1; // the value of the current row that the next pair ends
};

// 4.5 mm tall, 0.5 mm below the top of the band.
Item listField(double x, double width, const QString& field, TextStyle style = ValueStyle,
               Qt::Alignment alignment = Qt::AlignLeft)
{
    return Item::field({x, 0.5, width, 4.5}, field, style, alignment);
}

Item doctorField(double x, double width)
{
    // 8-point text, and "------" in place of an empty doctor.
    Item doctor = listField(x, width, u"Medico1"_s, {8});
    doctor.whenEmpty = u"------"_s;
    return doctor;
}

Item secondLine(double x, double width, const QString& field)
{
    Item text = Item::field({x, 0, width, 4.5}, field, ValueStyle);
    // Stretch lets long text wrap and grow its band downward.
    text.stretch = true;
    return text;
}

Band columnHeads(const QList<std::tuple<double, double, QString, Qt::Alignment>>& heads, double width)
{
    // A 7 mm band; the bar with an invalid colour is not filled, and only its bottom side is
    // framed, so it draws a rule across the width at 6.5 mm.
    Band band{7, {}};
    for (const auto& [x, w, text, alignment] : heads)
        band.items.append(Item::label({x, 1, w, 5}, text, {10, true}, alignment));
    Item line = Item::bar({0, 6.5, width, 0}, {});
    line.frame.bottom = true;
    band.items.append(line);
    return band;
}

} // namespace

printing::Report clinicalFileReport(const PrintoutFrame& frame, printing::RecordSource& patients, bool includeClinical)
{
    // One detail band per patient row, followed by the notes as a child band.
    printing::Report r = framedReport(u"Ficha Clínica"_s, frame, {210, 297}, {10, 10, 10, 15});
    r.source = &patients;
    const double w = r.printableWidth();
    // The second and third columns start at 65 and 130 mm of the 190 mm width.
    const double c2 = 65, c3 = 130;
    FormRows rows(r.detail, w);

    rows.bar();
    rows.pair(0, u"Ficha Nº."_s, u"NF"_s);
    rows.next();
    rows.pair(0, u"Morada"_s, u"MORADA"_s);
    rows.pair(c3, u"Telefone"_s, u"TELEF"_s);
    rows.next();
    rows.pair(0, u"Estado Civíl"_s, u"ESTADO"_s);
    rows.pair(c2, u"Naturalidade"_s, u"NATUR"_s);
    rows.pair(c3, u"Profissão"_s, u"PROF"_s);
    rows.next();
    rows.pair(0, u"Médico"_s, u"MEDICO1"_s);
    rows.next();
    rows.pair(0, u"Benificiário"_s, u"BENIF"_s);
    rows.pair(c2, u"Nº. Benificiario"_s, u"BENIFIC"_s);
    rows.pair(c3, u"Percent."_s, u"PERUTENTE"_s);
    rows.next();
    rows.pair(0, u"Centro Saúde"_s, u"CENTROS"_s);
    rows.pair(c3, u"Nº. Utente"_s, u"NCENTROS"_s);
    rows.next();
    rows.pair(0, u"Dt. Nasc."_s, u"DNASC"_s);
    rows.pair(c2, u"1ª. Consulta"_s, u"D1CONS"_s);
    rows.next();
    rows.pair(0, u"Recomend. por"_s, u"RECOMEND"_s);
    rows.next();

    if (includeClinical) {
        rows.bar();
        // The banner appears only when there are alerts.
        if (!frame.alerts.isEmpty())
            rows.banner(u"ALERTA MÉDICO:"_s, frame.alerts, AlertFill);
        rows.yesNo(0, u"Tratameto Médico"_s, u"TRMED"_s);
        rows.next();
        rows.pair(0, u"Medicamentos"_s, u"MEDIC"_s);
        rows.next();
        rows.pair(0, u"Medico Últ. Cons."_s, u"NOMEMU"_s);
        rows.next();
        rows.yesNo(0, u"Anestesia Geral ?"_s, u"OPERADO"_s);
        rows.pair(c2, u"Operado a "_s, u"OPERADOQ"_s, {10, false, true});
        rows.next();
        rows.pair(0, u"Pressão Arterial"_s, u"PA"_s);
        rows.yesNo(c2, u"Cospe Sangue ?"_s, u"COSPE"_s);
        rows.yesNo(c3, u"Medo de Zuvazezo ?"_s, u"MEDO"_s);
        rows.next();
        rows.pair(0, u"Última ida ao Dent."_s, u"ULTVD"_s);
        rows.pair(c2, u"Médico"_s, u"ULTVDM"_s);
        rows.next();
        rows.bar();
        const QList<QList<QPair<QString, QString>>> conditions{
            {{u"Anticoagulantes"_s, u"R1"_s}, {u"Penicilina"_s, u"R2"_s}, {u"Outras Alergias"_s, u"R3"_s}},
            {{u"Dificuldade Respirar"_s, u"R4"_s}, {u"Desmaios"_s, u"R5"_s}, {u"Teve Febre Reumática"_s, u"R6"_s}},
            {{u"Sangra ao Extraír Dente"_s, u"R7"_s}, {u"Sangra muito"_s, u"R8"_s}, {u"Diabetes"_s, u"R9"_s}},
            {{u"Epilepsia"_s, u"R10"_s}, {u"Sofre do Coração"_s, u"R11"_s}, {u"Sofre do Fígado"_s, u"R12"_s}},
            {{u"Sofre do Estômago"_s, u"R13"_s}, {u"Sofre dos Rins"_s, u"R14"_s}, {u"Toxicodependente"_s, u"R18"_s}},
            {{u"Sida"_s, u"R16"_s}, {u"Glaucoma"_s, u"R17"_s}},
        };
        // Three conditions per line at 0, 65 and 130 mm; on a line of two, the third column holds
        // the hepatitis text printed as stored, with no "Sim" mapping.
        for (const auto& line : conditions) {
            double x = 0;
            for (const auto& [label, field] : line) {
                rows.condition(x, label, field);
                x += c2;
            }
            if (line.size() == 2)
                rows.pair(c3, u"Hepatite"_s, u"R15"_s); // the type of hepatitis, as stored
            rows.next();
        }
    }

    rows.bar();
    rows.label(0, u"Observações"_s);
    rows.next();
    // The detail band is as tall as the rows laid out above.
    r.detail.height = rows.y();
    Item notes = Item::field({0, 0, w, 5}, u"OUTROS"_s, ValueStyle);
    notes.stretch = true;
    // The notes stretch downward for long text.
    r.children = {{5, {notes}}};
    return r;
}

printing::Report treatmentsReport(const PrintoutFrame& frame, printing::RecordSource& treatments,
                                  const QSizeF& pageSize)
{
    // The page size comes from the caller; 10 mm margins on every side.
    printing::Report r = framedReport(u"Tratamentos"_s, frame, pageSize, {10, 10, 10, 10});
    r.source = &treatments;
    const double w = r.printableWidth();
    // The fee column sits against the right margin and the doctor column fills the room before it:
    // with w = 190, 190 − 42 − 35 = 113 mm.
    const double feeWidth = 35, doctorX = 42;
    r.columnHeader = columnHeads({{0, 20, u"Data"_s, Qt::AlignLeft},
                                  {26, 14, u"Dente"_s, Qt::AlignLeft},
                                  {doctorX, 60, u"Médico / Tratamento"_s, Qt::AlignLeft},
                                  {w - feeWidth, feeWidth, u"Honorários"_s, Qt::AlignRight}},
                                 w);
    Item date = listField(0, 24, u"DATA"_s);
    date.mask = u"dd-mm-yyyy"_s;
    Item fee = listField(w - feeWidth, feeWidth, u"honor"_s, ValueStyle, Qt::AlignRight);
    fee.mask = u"€ ###,###,##0.00"_s;
    // A zero fee prints nothing rather than its masked zero.
    fee.blankWhenZero = true;
    r.detail = {5, {date, listField(26, 14, u"DENTE"_s), doctorField(doctorX, w - doctorX - feeWidth), fee}};
    // A second line under each row with the treatment text, in the doctor's column.
    r.children = {{5.5, {secondLine(doctorX, w - doctorX - feeWidth, u"TRATAMENTO"_s)}}};
    return r;
}

printing::Report planReport(const PrintoutFrame& frame, printing::RecordSource& plans, const QSizeF& pageSize)
{
    printing::Report r = framedReport(u"Plano de Tratamento"_s, frame, pageSize, {10, 10, 10, 10});
    r.source = &plans;
    // The plan prints its frame even when the source has no rows; the treatments report does not.
    r.printIfEmpty = true;
    const double w = r.printableWidth();
    const double countWidth = 30, doctorX = 36;
    r.columnHeader = columnHeads({{0, 34, u"Acção"_s, Qt::AlignLeft},
                                  {doctorX, 60, u"Médico / Descrição"_s, Qt::AlignLeft},
                                  {w - countWidth, countWidth, u"Nº. Consultas"_s, Qt::AlignRight}},
                                 w);
    r.detail = {5,
                {listField(0, 34, u"ACCAO"_s), doctorField(doctorX, w - doctorX - countWidth),
                 listField(w - countWidth, countWidth, u"NCE"_s, ValueStyle, Qt::AlignRight)}};
    r.children = {{5.5, {secondLine(doctorX, w - doctorX - countWidth, u"DESCRICAO"_s)}}};
    return r;
}

printing::Report chartPicturesReport(const QString& patientName, const QString& folder, const QDate& today,
                                     const QDate& chartDay)
{
    printing::Report r;
    r.name = u"Odontogramas"_s;
    r.pageSize = {210, 297};
    r.margins = {10, 10, 10, 10};
    r.fontFamily = Family;
    r.printDate = today;
    // Everything goes on the title band, whose 277 mm are the full printable height of an A4 page
    // with 10 mm margins; the report has no source.
    Band& page = r.titleBand;
    page.height = 277;
    page.items.append(Item::label({0, 0, 120, 5}, u"Paciente: "_s + patientName, {10, false, true}));
    // The day line only appears for a valid chart day.
    if (chartDay.isValid())
        page.items.append(
            Item::label({0, 5, 120, 5}, u"A boca em "_s + chartDay.toString(u"dd-MM-yyyy"_s), {10, true, true}));
    struct Placed {
        QString caption;
        QPointF captionAt;
        QRectF picture;
        int view;
    };
    // Caption points and picture rectangles in millimetres, each with its chart view code.
    const QList<Placed> pictures{
        {u"Topo"_s, {28.0, 16.9}, {10.6, 27.5, 47.6, 78.6}, 1},
        {u"Lateral"_s, {122.5, 3.4}, {78.3, 11.9, 105.8, 52.9}, 2},
        {u"1ª Consulta"_s, {116.9, 69.1}, {78.3, 77.0, 105.8, 52.9}, 6},
        {u"3D"_s, {30.7, 126.2}, {7.9, 137.3, 53.2, 101.9}, 3},
        {u"Dentição de Leite"_s, {109.3, 134.1}, {80.4, 142.3, 101.6, 47.4}, 4},
        {u"1ª Consulta (Leite)"_s, {108.2, 193.7}, {80.4, 200.6, 101.6, 47.4}, 5},
    };
    for (const Placed& p : pictures) {
        page.items.append(Item::label({p.captionAt.x(), p.captionAt.y(), 0, 7}, p.caption, {16}));
        // Reads the files that captureChartPictures writes into the folder; a file that cannot be
        // read gives a null image.
        QImageReader reader(QDir(folder).filePath(chartPictureFile(p.view)));
        page.items.append(Item::image(p.picture, reader.read()));
    }
    // The legend is drawn without a frame.
    page.items.append(Item::image({6.3, 249.5, 174.9, 20.4}, legendPicture(), {}));
    return r;
}

QSizeF listPageSize(const QVariant& largp, const QVariant& altp)
{
    const auto millimetres = [](const QVariant& v, double otherwise) {
        // A null or empty value falls back to the default, e.g. an empty width gives 210 mm and an
        // empty height gives 150 mm.
        return v.isNull() || v.toString().isEmpty() ? otherwise : v.toDouble();
    };
    return {millimetres(largp, 210), millimetres(altp, 150)};
}

} // namespace printout
