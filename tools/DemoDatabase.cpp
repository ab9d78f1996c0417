// Demonstration practice: fixed reference data and patients drawn from a seeded generator.
#include "tools/DemoDatabase.h"
#include "tools/SampleData.h"

#include "chart/ArchPoints.h"
#include "chart/ChartTypes.h"
#include "chart/HitTables.h"
#include "data/SchemaCreation.h"
#include "data/SiblingTables.h"
#include "engine/Connection.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QPoint>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;

namespace tools {

namespace {

// A fixed seed makes every run with the same today draw the same patients, visits, plans, bookings
// and invoices.
constexpr quint32 Seed = 19790415;
constexpr int PatientCount = 50;
// Caps the bookings each active doctor gets today. It also caps how many other doctors' patients
// are added when a doctor's own list is short.
constexpr int AppointmentsPerDoctor = 6;
// fillInvoices stops looking for patients once this many have been invoiced.
constexpr int InvoicedPatients = 6;
// storePatient still writes such a patient to Klvid but skips its detail rows, and fillInvoices
// skips it too.
constexpr int LargestLinkedPatient = 32767; // detail tables keep the patient number in 16 bits

// Chart mark colours (0x00BBGGRR) tell the kind of treatment; the chart view code (CF) where it was
// made, 0 for a line typed in the treatments grid.
using chart::LateralChart;
using chart::MilkChart;
using chart::TopChart;
using chart::colour::Black;     // restorations
using chart::colour::Descaling; // descaling, recorded outside the charts
using chart::colour::Lime;      // extractions
using chart::colour::Purple;    // other treatments
using chart::colour::Silver;    // prostheses
using chart::colour::White;     // endodontia, CR holds the canal code
// Stored in CF for lines typed in the grid and for descalings, which have no chart position.
constexpr int GridRow = chart::NoView;

// mt19937's sequence is fixed by the standard and the reductions are ours (the standard distributions
// differ between libraries), so the demo is the same on every platform.
class Random {
public:
    explicit Random(quint32 seed) : m_engine(seed) {}
    // Reduces one engine output modulo n; n must be above zero. Every call consumes exactly one
    // draw, which keeps the sequence the same across platforms.
    int below(int n) { return int(m_engine() % quint32(n)); }
    // Inclusive at both ends: between(6, 12) draws below(7), which is 0 to 6, and adds 6.
    int between(int low, int high) { return low + below(high - low + 1); }
    // True for 0 to percent-1 out of 0 to 99. For example, chance(30) is true for 30 of the 100
    // values.
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const QList<T>& list)
    {
        // One draw chooses an index; the list must not be empty.
        return list.at(below(int(list.size())));
    }
    template <typename T>
    void shuffle(QList<T>& list)
    {
        // Fisher–Yates from the last position down: each position i swaps with one from 0 to i, so
        // a list of n items takes n-1 draws.
        for (qsizetype i = list.size() - 1; i > 0; --i)
            std::swap(list[i], list[below(int(i) + 1)]);
    }

private:
    std::mt19937 m_engine;
};

using Row = QList<QPair<QString, QVariant>>;

// Builds "insert into T (A, B) values (:A, :B)" in the row's order and binds the values in that
// same order. Column names double as placeholder names, so each column may appear only once in a
// row.
void insert(engine::Connection& connection, const QString& table, const Row& row)
{
    QStringList columns;
    QStringList markers;
    QVariantList values;
    for (const auto& [column, value] : row) {
        columns.append(column);
        markers.append(u':' + column);
        values.append(value);
    }
    connection.execute(u"insert into %1 (%2) values (%3)"_s.arg(table, columns.join(u", "_s), markers.join(u", "_s)),
                       values);
}

int rowCount(engine::Connection& connection, const QString& table)
{
    // Reads the first column of the first row of the count(*) result.
    return connection.select(u"select count(*) from "_s + table).value(0).value(0).toInt();
}

// A Portuguese tax number: eight digits and the check digit (weights 9 to 2, modulo 11).
QString taxNumber(const QString& eightDigits)
{
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += eightDigits.at(i).digitValue() * (9 - i);
    // Example: for "12345678" the weighted sum is 9+16+21+24+25+24+21+16 = 156. 156 % 11 = 2, so
    // the check digit is 11-2 = 9, giving "123456789". A rest of 0 or 1 gives 0.
    const int rest = sum % 11;
    return eightDigits + QString::number(rest < 2 ? 0 : 11 - rest);
}

// Each character costs one draw of 0 to 9; being text, leading zeros are kept.
QString digits(Random& random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text.append(QChar(u'0' + random.below(10)));
    return text;
}

QDateTime at(QDate day, int hour = 0, int minute = 0, int second = 0)
{
    // Without a time, the result is midnight of that day.
    return QDateTime(day, QTime(hour, minute, second));
}

// Whole years from birth to today.
int ageOn(QDate birth, QDate today)
{
    int years = today.year() - birth.year();
    // Example: born on 1 September 2010, on 15 March 2024 the year difference is 14. 1 September
    // 2024 is after that day, so the age is 13.
    if (birth.addYears(years) > today)
        --years;
    return years;
}

// The clinic works on weekdays that are not national holidays: other days move on to the next working
// day (at most four days later).
QDate workingDay(QDate day)
{
    // Holidays are (month, day) pairs, so they match in every year.
    static const QList<QPair<int, int>> holidays = {{1, 1},  {4, 25}, {5, 1},  {6, 10}, {8, 15},
                                                    {10, 5}, {11, 1}, {12, 1}, {12, 8}, {12, 25}};
    // Qt numbers Saturday 6 and Sunday 7, so >= Saturday covers both. A Saturday 24 December moves
    // past Sunday the 25th, itself a holiday, to Monday the 26th.
    while (day.dayOfWeek() >= Qt::Saturday || holidays.contains({day.month(), day.day()}))
        day = day.addDays(1);
    return day;
}

// ---- reference data -------------------------------------------------------------------------------

struct Procedure {
    QString code;
    QString description;
    double fee;
};

// The same list fills EXAME and supplies the fees that feeOf returns.
const QList<Procedure>& procedures()
{
    static const QList<Procedure> list = {
        {u"C01"_s, u"Consulta de controlo"_s, 30},
        {u"C02"_s, u"Primeira consulta"_s, 40},
        {u"C03"_s, u"Consulta de urgência"_s, 50},
        {u"R01"_s, u"Restauração a compósito - 1 face"_s, 45},
        {u"R02"_s, u"Restauração a compósito - 2 faces"_s, 60},
        {u"R03"_s, u"Reconstrução a compósito - 3 ou mais faces"_s, 75},
        {u"R04"_s, u"Restauração a amálgama"_s, 40},
        {u"E01"_s, u"Endodontia - dente monorradicular"_s, 120},
        {u"E02"_s, u"Endodontia - dente birradicular"_s, 150},
        {u"E03"_s, u"Endodontia - dente multirradicular"_s, 200},
        {u"E04"_s, u"Pulpotomia"_s, 60},
        {u"X01"_s, u"Exodontia simples"_s, 45},
        {u"X02"_s, u"Exodontia de dente incluso"_s, 120},
        {u"X03"_s, u"Exodontia de dente decíduo"_s, 30},
        {u"D01"_s, u"Destartarização e polimento"_s, 45},
        {u"P01"_s, u"Prótese parcial acrílica"_s, 350},
        {u"P02"_s, u"Prótese esquelética"_s, 650},
        {u"P03"_s, u"Coroa metalo-cerâmica"_s, 450},
        {u"P04"_s, u"Prótese total acrílica"_s, 600},
        {u"O01"_s, u"Selante de fissuras (por dente)"_s, 25},
        {u"O02"_s, u"Aplicação tópica de flúor"_s, 20},
        {u"RX1"_s, u"Radiografia periapical"_s, 10},
        {u"RX2"_s, u"Ortopantomografia"_s, 35},
    };
    return list;
}

// Linear search. An unknown or empty code gives 0: the "Ajuste oclusal" row of addOther gets fee
// 0, and fillInvoices leaves such lines out.
double feeOf(const QString& code)
{
    for (const Procedure& procedure : procedures())
        if (procedure.code == code)
            return procedure.fee;
    return 0;
}

// The weights add up to 35+12+22+14+11+6 = 100, so the single below(100) draw in makePatient
// always lands on one system.
struct HealthSystem {
    QString sigla;
    QString name;
    int weight;       // patients per hundred
    int patientShare; // percentage paid by the patient
};

const QList<HealthSystem>& healthSystems()
{
    static const QList<HealthSystem> list = {
        {u"PARTICULAR"_s, u"Particular (sem convenção)"_s, 35, 100},
        {u"SNS"_s, u"Serviço Nacional de Saúde - cheque-dentista"_s, 12, 0},
        {u"ADSE"_s, u"ADSE - Função Pública"_s, 22, 40},
        {u"MEDIS"_s, u"Médis - Seguro de saúde"_s, 14, 30},
        {u"MULTICARE"_s, u"Multicare - Seguro de saúde"_s, 11, 30},
        {u"SAMS"_s, u"SAMS - Serviços Sociais Bancários"_s, 6, 25},
    };
    return list;
}

// The towns of the practice's area, where its patients live.
const QList<tools::SampleTown>& Towns()
{
    // Filtered once, on first use, keeping the sample's order so that picks stay repeatable.
    static const QList<tools::SampleTown> towns = [] {
        QList<tools::SampleTown> near;
        for (const tools::SampleTown& town : tools::SampleData::instance().towns)
            if (town.nearLisbon)
                near.append(town);
        return near;
    }();
    return towns;
}

// First names of a sex that suit an age: the common ones and those of the person's generation.
QStringList firstNamesFor(QChar sex, int age)
{
    const tools::SampleData& sample = tools::SampleData::instance();
    // From 45 up, names listed as younger are left out; below 45, names listed as older are left
    // out.
    const QStringList& other = age >= 45 ? sample.youngerNames : sample.olderNames;
    QStringList names;
    for (const QString& name : sex == u'F' ? sample.femaleNames : sample.maleNames)
        if (!other.contains(name))
            names << name;
    return names;
}

const QList<QString> Medicines = {
    u"Lisinopril 10 mg"_s,
    u"Metformina 850 mg"_s,
    u"Varfarina 5 mg"_s,
    u"Sinvastatina 20 mg"_s,
    u"Levotiroxina 0,1 mg"_s,
    u"Omeprazol 20 mg"_s,
    u"Ácido acetilsalicílico 100 mg"_s,
    u"Alprazolam 0,5 mg"_s,
};

const QList<QString> FamilyDoctors = {
    u"Dr. Rui Valente (médico de família)"_s,  u"Dra. Helena Sampaio (médica de família)"_s,
    u"Dr. Carlos Brito (cardiologista)"_s,     u"Dra. Paula Teles (médica de família)"_s,
    u"Dr. Jorge Amaral (médico de família)"_s,
};

const QList<QString> Operations = {
    u"Apendicectomia"_s,     u"Colecistectomia"_s, u"Amigdalectomia"_s,
    u"Cirurgia ao joelho"_s, u"Hérnia inguinal"_s, u"Cirurgia às cataratas"_s,
};

const QList<QString> FormerDentists = {u"Dr. Armando Pestana"_s, u"Dra. Luísa Frazão"_s,
                                       u"Clínica Dentária do Bairro"_s, u"Dr. Fausto Leal"_s, u"Centro de Saúde"_s};

const QList<QString> PatientNotes = {
    u"Alérgico ao látex: usar luvas de nitrilo."_s,
    u"Prefere consultas ao fim da tarde."_s,
    u"Muito ansioso: explicar cada passo antes de começar."_s,
    u"Contactar de preferência pelo telemóvel."_s,
    u"Pede sempre factura com número de contribuinte."_s,
    u"Reflexo de vómito acentuado nas impressões."_s,
};

// ---- chart positions ------------------------------------------------------------------------------

// The point of each tooth that the arch commands press on a view: on the top view one pixel below the
// centre of the tooth's hit circle (or inside the box of an upper central incisor), on the lateral view
// in the tooth's column at the height of its arch.
QHash<int, QPoint> archPressPoints(int view)
{
    // Each arch point is hit-tested. A point that hits no tooth is dropped, and when several
    // points hit one tooth, insert keeps the last of them.
    QHash<int, QPoint> points;
    for (const chart::Arch arch : {chart::Arch::Upper, chart::Arch::Lower})
        for (const QPoint& at : chart::archPoints(view, arch))
            if (const auto tooth = chart::hitTest(view, at.x(), at.y()))
                points.insert(*tooth, at);
    return points;
}

// Press points of the top view (picture 180 × 297).
const QHash<int, QPoint>& topViewPoints()
{
    // Built on first use and kept for the whole run.
    static const QHash<int, QPoint> points = archPressPoints(TopChart);
    return points;
}

// Press points of the lateral view (picture 400 × 200), before the demo's small scatter.
const QHash<int, QPoint>& lateralViewPoints()
{
    static const QHash<int, QPoint> points = archPressPoints(LateralChart);
    return points;
}

// Centres of the milk teeth in the side drawing of the milk-teeth view (picture 360 × 168): each tooth's
// last box in the hit table, the side drawing's boxes coming after the four incisors of the top half.
const QHash<int, QPoint>& milkTeethPoints()
{
    // QHash::insert replaces, so after the loop each tooth keeps the centre of its last box in
    // milkBoxes' order.
    static const QHash<int, QPoint> points = [] {
        QHash<int, QPoint> centres;
        for (const chart::HitBox& box : chart::milkBoxes())
            centres.insert(box.tooth, QPoint((box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2));
        return centres;
    }();
    return points;
}

bool isUpper(int tooth)
{
    // The tens digit is the quadrant: 1 and 2 are the upper permanent quadrants, 5 and 6 the upper
    // milk ones. So 26 is upper and 46 is lower.
    const int quadrant = tooth / 10;
    return quadrant == 1 || quadrant == 2 || quadrant == 5 || quadrant == 6;
}

// Teeth use the two-digit notation whose tens digit isUpper reads as the quadrant.
const QList<int> PosteriorTeeth = {14, 15, 16, 17, 24, 25, 26, 27, 34, 35, 36, 37, 44, 45, 46, 47};
const QList<int> AnteriorTeeth = {11, 12, 13, 21, 22, 23, 31, 32, 33, 41, 42, 43};
const QList<int> WisdomTeeth = {18, 28, 38, 48};
const QList<int> FirstMolars = {16, 26, 36, 46};
const QList<int> MilkMolars = {54, 55, 64, 65, 74, 75, 84, 85};

// Canals of a permanent tooth: incisors, canines and most premolars one, upper first premolars two,
// lower molars three, upper molars three or four.
int canalsOf(int tooth, Random& random)
{
    // The units digit is the position. For example, 14 gives 2 canals, 44 gives 1 and 36 gives 3.
    // Only upper molars consume a draw, because && skips chance for the others.
    const int position = tooth % 10;
    if (position <= 3)
        return 1;
    if (position == 4)
        return isUpper(tooth) ? 2 : 1;
    if (position == 5)
        return 1;
    return isUpper(tooth) && random.chance(30) ? 4 : 3;
}

// ---- patients -------------------------------------------------------------------------------------

// One row of BDTR before the patient has a number.
struct Treatment {
    // date is the treatment's moment; savedAt is when the row counts as saved, one second later
    // for chart marks.
    QDateTime date;
    QDateTime savedAt;
    // Null for grid rows and descalings, which have no tooth; otherwise the tooth number as text.
    QVariant tooth;
    QString text;
    QVariant colour;
    QVariant radius;
    int view = GridRow;
    // Null for rows without a chart view; addMark fills both from the view's press point.
    QVariant x;
    QVariant y;
    QString code;
    double fee = 0;
    int doctor = 0;
    QString notes;
};

struct Plan {
    QString action;
    QString description;
    // Number of consultations the plan expects, stored in NCE.
    int consultations = 1;
    QDateTime savedAt;
    int doctor = 0;
    QString notes;
};

struct Patient {
    int number = 0;
    QString name;
    QChar sex;
    QDate birth;
    int age = 0;
    int doctor = 0;
    QString healthSystem;
    QDate firstConsultation; // null for patients registered and not yet seen
    QDate firstVisitDrawn;   // the day drawn for it, before moving to a working day
    int consultations = 0;
    Row fields; // the Klvid columns other than those above
    QList<Treatment> treatments;
    QList<Plan> plans;
    QMap<int, QString> prosthesisNotes; // by permanent tooth
    // Empty, "Fixa", "Acrílica" or "Esqueléctica". When set, storePatient writes PROTESE and gives
    // the patient the next mould number.
    QString prosthesisType;
    // Set when the first visit includes a panoramic X-ray; storePatient then gives the patient the
    // next OPG number.
    bool panoramic = false;
};

class Generator {
public:
    // The generator seeds its own engine, so each Generator starts the same sequence from the
    // beginning.
    Generator(engine::Connection& connection, QDate today) : m_connection(connection), m_today(today), m_random(Seed) {}

    QList<DemoTableCount> fill();

private:
    void fillClinic();
    void fillDoctors();
    void fillProcedures();
    void fillHealthSystems();
    void fillMaterials();
    void fillPatients();
    void fillAgenda();
    void fillInvoices();

    Patient makePatient();
    QString makeName(QChar sex, int age);
    void makeHistory(Patient& patient);
    void makeVisit(Patient& patient, const QDateTime& start, int doctor, bool first);
    void addMark(Patient& patient, QDateTime& moment, int doctor, int tooth, const QString& text, qint32 colour,
                 int radius, const QString& code, double fee, const QString& notes = {}, int view = -1);
    void addGridRow(Patient& patient, QDateTime& moment, int doctor, const QString& text, const QString& code);
    void addRestoration(Patient& patient, QDateTime& moment, int doctor, int tooth = 0);
    void addEndodontia(Patient& patient, QDateTime& moment, int doctor);
    void addExtraction(Patient& patient, QDateTime& moment, int doctor);
    void addProsthesis(Patient& patient, QDateTime& moment, int doctor);
    void addOther(Patient& patient, QDateTime& moment, int doctor);
    void addChildTreatment(Patient& patient, QDateTime& moment, int doctor);
    bool addDescaling(Patient& patient, QDateTime& moment, int doctor);
    void makePlans(Patient& patient);
    int freeTooth(const QList<int>& candidates);
    void storePatient(Patient& patient);

    // Tallies rows per table for the report that fill returns.
    void count(const QString& table, int rows = 1) { m_counts[table] += rows; }

    engine::Connection& m_connection;
    QDate m_today;
    Random m_random;
    // The ids of active doctors, read from lastInsertId in insert order. Patients, visits and
    // bookings draw only from these.
    QList<int> m_activeDoctors;
    QList<Patient> m_patients;
    // Every name already used, which makes makeName return a different name each time; fillAgenda
    // relies on this when it tracks bookings by name.
    QSet<QString> m_names;
    QHash<QString, int> m_counts;
    // Per patient while the history is drawn.
    QSet<int> m_missing;
    // These sets and m_lastDescaling describe only the patient whose history is being drawn;
    // makeHistory resets them first.
    QSet<int> m_rootFilled;
    QSet<int> m_crowned;
    QSet<int> m_restored;
    // Day of the last descaling; addDescaling refuses another within 180 days.
    QDate m_lastDescaling;
    // These counters run across all patients in storage order, giving OPG-0001, OPG-0002, and so
    // on, and M-001, M-002, and so on.
    int m_panoramicNumber = 0;
    int m_mouldNumber = 0;
};

QList<DemoTableCount> Generator::fill()
{
    // The order matters: doctors must exist before patients pick them, and the agenda and invoices
    // read the stored patients and their numbers.
    fillClinic();
    fillDoctors();
    fillProcedures();
    fillHealthSystems();
    fillMaterials();
    fillPatients();
    fillAgenda();
    fillInvoices();

    // Sets the order of the report. A table that got no rows reports 0, through value's default.
    const QList<QPair<QString, QString>> order = {
        {u"EMPRESA"_s, u"Dados da clínica"_s}, {u"MEDICO"_s, u"Médicos"_s},
        {u"EXAME"_s, u"Códigos de actos"_s},   {u"CONVENCAO"_s, u"Sistemas de saúde"_s},
        {u"MATERAIS"_s, u"Materiais"_s},       {u"Klvid"_s, u"Pacientes"_s},
        {u"BDTR"_s, u"Tratamentos"_s},         {u"KLVP"_s, u"Planos de tratamento"_s},
        {u"PROTESE"_s, u"Notas de prótese"_s}, {u"agenda"_s, u"Marcações de hoje"_s},
        {u"factura"_s, u"Facturas"_s},         {u"linhas"_s, u"Linhas de facturas"_s},
    };
    QList<DemoTableCount> counts;
    for (const auto& [table, description] : order)
        counts.append({table, description, m_counts.value(table)});
    return counts;
}

void Generator::fillClinic()
{
    insert(m_connection, u"EMPRESA"_s,
           {{u"NOMEE"_s, u"Clínica Dentária Sorriso da Estrela"_s},
            {u"DESCR1E"_s, u"Medicina Dentária - Ortodontia - Implantologia"_s},
            {u"DESCR3E"_s, u"Directora Clínica: Dra. Ana Rita Carvalho"_s},
            {u"DESCR2E"_s, u"Reg. ERS n.º 21453"_s},
            {u"TELEFAXE"_s, u"Tel. 213 956 410 - Fax 213 956 411"_s},
            {u"MORADAE"_s, u"Rua Saraiva de Carvalho, 214 - 1º Esq."_s},
            {u"CPE"_s, u"1350297"_s},
            {u"LOCALE"_s, u"LISBOA"_s},
            {u"CSE"_s, u"5.000,00 EUR"_s},
            {u"CONTRIBE"_s, taxNumber(u"50731842"_s)},
            {u"LOGOTE"_s, QString()},
            // LARGP and ALTP stay empty: the printouts then use their default page size.
            {u"LARGP"_s, QVariant()},
            {u"ALTP"_s, QVariant()}});
    count(u"EMPRESA"_s);
}

void Generator::fillDoctors()
{
    struct Doctor {
        QString name, password, initials, speciality, phone, birth, taxDigits;
        bool active;
    };
    // The last doctor is inactive: inserted with a note, but left out of m_activeDoctors, so no
    // patient, visit or booking uses them.
    const QList<Doctor> doctors = {
        {u"Dr. João Miguel Ferreira"_s, u"1234"_s, u"JMF"_s, u"Medicina Dentária Geral"_s, u"917 204 331"_s,
         u"1975-03-12"_s, u"18293746"_s, true},
        {u"Dra. Ana Rita Carvalho"_s, u"2345"_s, u"ARC"_s, u"Endodontia"_s, u"963 118 245"_s, u"1980-11-02"_s,
         u"21938475"_s, true},
        {u"Dr. Pedro Nuno Martins"_s, u"3456"_s, u"PNM"_s, u"Prótese e Implantologia"_s, u"926 530 817"_s,
         u"1969-07-25"_s, u"17465829"_s, true},
        {u"Dra. Teresa Lopes"_s, u"9999"_s, u"TL"_s, u"Ortodontia"_s, u"934 772 190"_s, u"1958-01-30"_s, u"15827364"_s,
         false},
    };
    for (const Doctor& doctor : doctors) {
        insert(m_connection, u"MEDICO"_s,
               {{u"NOME"_s, doctor.name},
                {u"MORADA"_s, u"Rua Saraiva de Carvalho, 214 - 1º Esq."_s},
                {u"CPOSTAL"_s, u"1350297"_s},
                {u"CIDADE"_s, u"LISBOA"_s},
                {u"SIGLA"_s, doctor.initials},
                {u"DNASC"_s, at(QDate::fromString(doctor.birth, Qt::ISODate))},
                {u"CONTRIB"_s, taxNumber(doctor.taxDigits)},
                {u"TELEFONE1"_s, doctor.phone},
                {u"TELEFONE2"_s, u"213 956 410"_s},
                {u"DURACAO"_s, 30},
                {u"ESPECIALIDADE"_s, doctor.speciality},
                {u"PASSWRD"_s, doctor.password},
                {u"ACTIVO"_s, doctor.active},
                {u"NOTAS"_s, doctor.active ? QVariant() : QVariant(u"Deixou a clínica; mantido pelo histórico."_s)}});
        if (doctor.active)
            m_activeDoctors.append(int(m_connection.backend().lastInsertId()));
        count(u"MEDICO"_s);
    }
}

void Generator::fillProcedures()
{
    for (const Procedure& procedure : procedures()) {
        insert(m_connection, u"EXAME"_s, {{u"CODIGO"_s, procedure.code}, {u"DESCRICAO"_s, procedure.description}});
        count(u"EXAME"_s);
    }
}

void Generator::fillHealthSystems()
{
    for (const HealthSystem& system : healthSystems()) {
        insert(m_connection, u"CONVENCAO"_s, {{u"SIGLA"_s, system.sigla}, {u"NOME"_s, system.name}});
        count(u"CONVENCAO"_s);
    }
}

void Generator::fillMaterials()
{
    struct Material {
        QString ref, name, notes;
        int cost;
        QString costUnit;
        int ordered;
        QString orderedPer;
        int used;
        QString usedPer;
        QString procedures;
    };
    const QList<Material> materials = {
        {u"CMP-A2-4G"_s, u"Compósito fotopolimerizável A2 (seringa 4 g)"_s,
         u"Fornecedor: Dentalis, Lda. Representante: Paulo Viegas, 912 004 118"_s, 38, u"Unitário"_s, 6, u"Mês"_s, 5,
         u"Mês"_s, u"R01, R02, R03"_s},
        {u"ADH-5ML"_s, u"Adesivo dentinário universal (5 ml)"_s, u"Fornecedor: Dentalis, Lda."_s, 65, u"Unitário"_s, 1,
         u"Mês"_s, 1, u"Mês"_s, u"R01, R02, R03"_s},
        {u"ANS-ART4"_s, u"Anestésico articaína 4% (caixa de 50)"_s,
         u"Fornecedor: OdontoSul Distribuição. Encomendas por telefone até às 16h."_s, 42, u"Embalagem"_s, 2, u"Mês"_s,
         30, u"Semana"_s, u"E01, E02, E03, X01, X02"_s},
        {u"LIM-K25"_s, u"Limas K n.º 25 (caixa de 6)"_s, u"Fornecedor: OdontoSul Distribuição"_s, 9, u"Embalagem"_s, 4,
         u"Mês"_s, 3, u"Mês"_s, u"E01, E02, E03"_s},
        {u"GUT-25"_s, u"Cones de gutapercha n.º 25 (caixa de 120)"_s, u"Fornecedor: OdontoSul Distribuição"_s, 14,
         u"Embalagem"_s, 1, u"Trimestre"_s, 1, u"Trimestre"_s, u"E01, E02, E03"_s},
        {u"ALG-450"_s, u"Alginato para impressões (450 g)"_s, u"Fornecedor: Clinimed, Lda."_s, 12, u"Embalagem"_s, 2,
         u"Mês"_s, 2, u"Mês"_s, u"P01, P02, P03, P04"_s},
        {u"PAS-PRF"_s, u"Pasta de profilaxia (200 g)"_s, u"Fornecedor: Clinimed, Lda."_s, 11, u"Unitário"_s, 1,
         u"Mês"_s, 1, u"Mês"_s, u"D01"_s},
        {u"HIP-1L"_s, u"Hipoclorito de sódio a 2,5%"_s, u"Comprado na farmácia da esquina."_s, 5, u"Litro"_s, 2,
         u"Mês"_s, 2, u"Mês"_s, u"E01, E02, E03, E04"_s},
    };
    // NUMMAT counts from 1 in list order.
    int number = 0;
    for (const Material& material : materials) {
        insert(m_connection, u"MATERAIS"_s,
               {{u"REF"_s, material.ref},
                {u"NOME"_s, material.name},
                {u"DESCRICAO"_s, material.notes},
                {u"CUSTO"_s, material.cost},
                {u"CUSTO_UNID"_s, material.costUnit},
                {u"QME"_s, material.ordered},
                {u"QME_UNID"_s, material.orderedPer},
                {u"CONS"_s, material.used},
                {u"CONS_UNID"_s, material.usedPer},
                {u"EXAMES"_s, material.procedures},
                {u"NUMMAT"_s, ++number}});
        count(u"MATERAIS"_s);
    }
}

QString Generator::makeName(QChar sex, int age)
{
    const tools::SampleData& sample = tools::SampleData::instance();
    const QStringList firstNames = firstNamesFor(sex, age);
    // Draws a whole new name until one is unused. A duplicate therefore costs extra draws and
    // shifts everything drawn after it.
    for (;;) {
        QStringList parts;
        if (sex == u'F') {
            // Women of 45 or more get, 30% of the time, "MARIA" followed by a name from
            // namesAfterMaria.
            if (age >= 45 && m_random.chance(30))
                parts << u"MARIA"_s << m_random.pick(sample.namesAfterMaria);
            else {
                parts << m_random.pick(firstNames);
                if (m_random.chance(40))
                    parts << m_random.pick(firstNames);
            }
        } else {
            parts << m_random.pick(firstNames);
            if (m_random.chance(40))
                parts << m_random.pick(firstNames);
        }
        const tools::SampleSurname& mother = m_random.pick(sample.surnames);
        const tools::SampleSurname* father = &m_random.pick(sample.surnames);
        // The father's surname is redrawn until its name differs from the mother's, so the two
        // surnames never repeat.
        while (father->name == mother.name)
            father = &m_random.pick(sample.surnames);
        for (const tools::SampleSurname* surname : {&mother, father}) {
            // A surname named JESUS always takes its particle; other surnames with a particle take
            // it 30% of the time. Surnames without a particle consume no draw.
            if (!surname->particle.isEmpty() && (surname->name == u"JESUS"_s || m_random.chance(30)))
                parts << surname->particle;
            parts << surname->name;
        }
        parts.removeDuplicates(); // "JOÃO JOÃO" is no name
        const QString name = parts.join(u' ');
        if (!m_names.contains(name)) {
            m_names.insert(name);
            return name;
        }
    }
}

Patient Generator::makePatient()
{
    Patient patient;
    patient.sex = m_random.chance(55) ? u'F' : u'M';
    const bool female = patient.sex == u'F';
    // Ages by band: 10% are 6–12, 10% are 13–19, 60% are 20–64 and 20% are 65–88.
    const int band = m_random.below(100);
    patient.age = band < 10   ? m_random.between(6, 12)
                  : band < 20 ? m_random.between(13, 19)
                  : band < 80 ? m_random.between(20, 64)
                              : m_random.between(65, 88);
    // Birth falls 1 to 360 days before the date age years ago. Recomputing the age from that birth
    // keeps IDADE and DNASC in agreement.
    patient.birth = m_today.addYears(-patient.age).addDays(-m_random.between(1, 360));
    patient.age = ageOn(patient.birth, m_today);
    patient.name = makeName(patient.sex, patient.age);
    patient.doctor = m_random.pick(m_activeDoctors);

    int weight = m_random.below(100);
    // The first entry is only the starting value; since the weights add up to 100, the loop always
    // finds a system.
    const HealthSystem* system = &healthSystems().constFirst();
    for (const HealthSystem& candidate : healthSystems()) {
        // Walks the cumulative weights. For example, a draw of 40 is not below 35, leaving 5, and
        // 5 is below 12, so the second entry is chosen.
        if (weight < candidate.weight) {
            system = &candidate;
            break;
        }
        weight -= candidate.weight;
    }
    patient.healthSystem = system->sigla;

    const tools::SampleData& sample = tools::SampleData::instance();
    const tools::SampleTown& town = m_random.pick(Towns());
    QString address = m_random.pick(sample.streets);
    address += u", "_s + QString::number(m_random.between(1, 240));
    if (m_random.chance(70))
        address += u", "_s + m_random.pick(sample.floors);

    const bool child = patient.age < 18;
    QString profession;
    // Under 22 is a student and 66 or more is retired, each in the patient's gender. Only ages in
    // between draw a profession.
    if (patient.age < 22)
        profession = u"ESTUDANTE"_s;
    else if (patient.age >= 66)
        profession = female ? u"REFORMADA"_s : u"REFORMADO"_s;
    else {
        const tools::SampleProfession& pair = m_random.pick(sample.professions);
        profession = female ? pair.female : pair.male;
    }
    QString maritalStatus = u"SOLTEIRO"_s;
    if (patient.age >= 25) {
        const int roll = m_random.below(100);
        // Roll bands: 55% married, 20% single, 15% divorced and 10% widowed. Widowed under 55
        // becomes married.
        maritalStatus = roll < 55 ? u"CASADO"_s : roll < 75 ? u"SOLTEIRO"_s : roll < 90 ? u"DIVORCIADO"_s : u"VIÚVO"_s;
        if (maritalStatus == u"VIÚVO"_s && patient.age < 55)
            maritalStatus = u"CASADO"_s;
    }

    QStringList medicines;
    // Only adults draw, 70% from 60 up and 25% otherwise. The second medicine is drawn only from
    // 60 up, and a repeat is dropped.
    if (!child && m_random.chance(patient.age >= 60 ? 70 : 25)) {
        medicines << m_random.pick(Medicines);
        if (patient.age >= 60 && m_random.chance(50))
            medicines << m_random.pick(Medicines);
        medicines.removeDuplicates();
    }
    const QString medicineText = medicines.join(u", "_s);
    // These flags come from the medicine text and drive PA and the answers R1, R7, R8, R9 and R11
    // below.
    const bool anticoagulated = medicineText.contains(u"Varfarina"_s);
    const bool diabetic = medicineText.contains(u"Metformina"_s);
    const bool hypertensive = medicineText.contains(u"Lisinopril"_s);
    QString operation;
    if (m_random.chance(child ? 5 : 25)) {
        operation = m_random.pick(Operations);
        // The operation is 1 to max(2, age-3) years back. For example, age 10 allows 1 to 7 years
        // before today's year.
        operation += u" (%1)"_s.arg(m_today.year() - m_random.between(1, std::max(2, patient.age - 3)));
    }

    // Each random draw in its own statement: the order in which call arguments are evaluated is not fixed.
    QVariant landline;
    if (m_random.chance(60)) {
        // The exchange digits are drawn in their own statement before the final four, so the
        // number is the same on every compiler.
        const QString exchange = digits(m_random, 3);
        landline = u"21 %1 %2"_s.arg(exchange, digits(m_random, 4));
    }
    QVariant mobile;
    // Only patients of 12 or more get a mobile number: a network digit from four choices, then 1,
    // 3 and 3 random digits.
    if (patient.age >= 12) {
        const QString network = m_random.pick(QList<QString>{u"1"_s, u"2"_s, u"3"_s, u"6"_s});
        const QString block = digits(m_random, 1);
        const QString middle = digits(m_random, 3);
        mobile = u"9%1%2 %3 %4"_s.arg(network, block, middle, digits(m_random, 3));
    }

    const QString taxPrefix = m_random.pick(QList<QString>{u"1"_s, u"2"_s});

    Row& f = patient.fields;
    // A braced list evaluates its elements in order, so the draws in these entries run top to
    // bottom. BENIFIC draws digits only for patients who are not private.
    f = {
        {u"MORADA"_s, address},
        {u"NATUR"_s, m_random.pick(sample.birthplaces)},
        {u"TELEF"_s, landline},
        {u"movel"_s, mobile},
        {u"PROF"_s, profession},
        {u"ESTADO"_s, maritalStatus},
        {u"CPOSTAL"_s, QString::number(m_random.between(town.postalLow, town.postalHigh)) + digits(m_random, 3)},
        {u"CIDADE"_s, town.name},
        {u"NCONTRIB"_s, taxNumber(taxPrefix + digits(m_random, 7))},
        {u"BENIFIC"_s, patient.healthSystem == u"PARTICULAR"_s ? QVariant() : QVariant(digits(m_random, 9))},
        {u"PERUTENTE"_s, system->patientShare},
    };
    if (m_random.chance(60)) {
        f.append({u"CENTROS"_s,
                  u"Centro de Saúde de "_s
                      + (town.name == u"LISBOA"_s ? u"Sete Rios"_s : town.name.at(0) + town.name.mid(1).toLower())});
        f.append({u"NCENTROS"_s, digits(m_random, 9)});
    }
    // The 25% draw comes first and always happens. Only patients created earlier can be named,
    // since m_patients grows after each patient is stored.
    if (m_random.chance(25) && !m_patients.isEmpty())
        f.append({u"RECOMEND"_s, m_random.pick(m_patients).name});
    else if (m_random.chance(15))
        f.append({u"RECOMEND"_s,
                  m_random.pick(QList<QString>{u"Seguradora"_s, u"Pesquisa na internet"_s, u"Colega de trabalho"_s})});
    // Only children consume this draw, because && skips it for adults.
    if (child && m_random.chance(40))
        f.append({u"APARELHOS"_s, m_random.pick(QList<QString>{u"Superior"_s, u"Inferior"_s, u"Ambos"_s})});
    if (m_random.chance(20))
        f.append({u"OUTROS"_s, m_random.pick(PatientNotes)});

    // The clinical history and questionnaire are filled at the first consultation.
    if (m_random.chance(84)) {
        // 84% are first seen 7 to 1095 days before today. The rest have no first consultation: no
        // history, no plans, no questionnaire, and C02 if booked today.
        patient.firstVisitDrawn = m_today.addDays(-m_random.between(7, 1095));
        patient.firstConsultation = workingDay(patient.firstVisitDrawn);
    }
    if (patient.firstConsultation.isValid()) {
        // Answers are stored as the strings "True" and "False".
        const auto yesNo = [](bool answer) { return answer ? u"True"_s : u"False"_s; };
        const bool penicillin = m_random.chance(8);
        const QString lastDentistVisit = m_random.pick(
            QList<QString>{u"Há 6 meses"_s, u"Há 1 ano"_s, u"Há 2 anos"_s, u"Há 5 anos"_s, u"Nunca foi"_s});
        f += Row{
            {u"MEDIC"_s, medicineText.isEmpty() ? QVariant() : QVariant(medicineText)},
            {u"NOMEMU"_s, m_random.pick(FamilyDoctors)},
            {u"OPERADOQ"_s, operation.isEmpty() ? QVariant() : QVariant(operation)},
            {u"PA"_s, hypertensive || (patient.age >= 50 && m_random.chance(20)) ? u"ALTA"_s
                      : m_random.chance(10)                                      ? u"BAIXA"_s
                                                                                 : u"NORMAL"_s},
            {u"ULTVD"_s, lastDentistVisit},
            {u"R1"_s, yesNo(anticoagulated)},
            {u"R2"_s, yesNo(penicillin)},
            {u"R3"_s, yesNo(m_random.chance(5))},
            {u"R4"_s, yesNo(m_random.chance(4))},
            {u"R5"_s, yesNo(m_random.chance(3))},
            {u"R6"_s, yesNo(m_random.chance(2))},
            {u"R7"_s, yesNo(anticoagulated)},
            {u"R8"_s, yesNo(anticoagulated || m_random.chance(3))},
            {u"R9"_s, yesNo(diabetic)},
            {u"R10"_s, yesNo(m_random.chance(2))},
            {u"R11"_s, yesNo(anticoagulated || (hypertensive && m_random.chance(40)))},
            {u"R12"_s, yesNo(m_random.chance(3))},
            {u"R13"_s, yesNo(m_random.chance(10))},
            {u"R14"_s, yesNo(m_random.chance(3))},
            {u"R15"_s, m_random.chance(4) ? QVariant(u"B"_s) : QVariant()},
            {u"R16"_s, yesNo(false)},
            {u"R17"_s, yesNo(patient.age >= 60 && m_random.chance(10))},
            {u"R18"_s, yesNo(false)},
            {u"TRMED"_s, yesNo(!medicineText.isEmpty())},
            {u"OPERADO"_s, yesNo(!operation.isEmpty())},
            {u"COSPE"_s, yesNo(m_random.chance(10))},
            {u"MEDO"_s, yesNo(m_random.chance(child ? 40 : 20))},
        };
        // The former dentist is named only when the patient has seen one.
        if (lastDentistVisit != u"Nunca foi"_s)
            f.append({u"ULTVDM"_s, m_random.pick(FormerDentists)});
    }
    return patient;
}

// Keeps the candidates the patient still has. Returns 0 when none remain, which every caller takes
// as nothing to do; an empty list consumes no draw.
int Generator::freeTooth(const QList<int>& candidates)
{
    QList<int> free;
    for (int tooth : candidates)
        if (!m_missing.contains(tooth))
            free.append(tooth);
    return free.isEmpty() ? 0 : m_random.pick(free);
}

void Generator::addMark(Patient& patient, QDateTime& moment, int doctor, int tooth, const QString& text, qint32 colour,
                        int radius, const QString& code, double fee, const QString& notes, int view)
{
    Treatment row;
    // A view of -1 means choose one: milk teeth (51 and up) go to the milk chart, other teeth to
    // the top view 60% of the time and to the lateral view otherwise.
    if (view < 0)
        view = tooth >= 51 ? MilkChart : m_random.chance(60) ? TopChart : LateralChart;
    QPoint point;
    if (view == TopChart) {
        // A tooth missing from the hash gets value's default point, (0, 0).
        point = topViewPoints().value(tooth);
    } else if (view == LateralChart) {
        const QPoint pressed = lateralViewPoints().value(tooth);
        // The lateral point is scattered by up to 2 pixels across and 8 pixels up or down.
        point = {pressed.x() + m_random.between(-2, 2), pressed.y() + m_random.between(-8, 8)};
    } else {
        point = milkTeethPoints().value(tooth);
    }
    row.date = moment;
    // Saved one second after the mark; the moment then moves on 40 to 300 seconds for the next
    // row.
    row.savedAt = moment.addSecs(1);
    row.tooth = QString::number(tooth);
    row.text = text;
    row.colour = colour;
    row.radius = radius;
    row.view = view;
    row.x = point.x();
    row.y = point.y();
    row.code = code;
    row.fee = fee;
    row.doctor = doctor;
    row.notes = notes;
    patient.treatments.append(row);
    moment = moment.addSecs(m_random.between(40, 300));
}

void Generator::addGridRow(Patient& patient, QDateTime& moment, int doctor, const QString& text, const QString& code)
{
    // A line typed in the treatments grid: the date as typed, no tooth, no chart, no colour.
    Treatment row;
    // A typed date has no time, so date is midnight of the day while savedAt keeps the exact
    // moment.
    row.date = at(moment.date());
    row.savedAt = moment;
    row.text = text;
    row.view = GridRow;
    row.code = code;
    row.fee = feeOf(code);
    row.doctor = doctor;
    patient.treatments.append(row);
    moment = moment.addSecs(m_random.between(60, 240));
}

// The usual pointer size (radius 5), now and then another size.
int markRadius(Random& random)
{
    // Radius 5 on 75% of draws; otherwise 4 to 8, which can also be 5.
    return random.chance(75) ? 5 : random.between(4, 8);
}

void Generator::addRestoration(Patient& patient, QDateTime& moment, int doctor, int tooth)
{
    const int roll = m_random.below(100);
    // Kinds from the roll: 30% are 0, 35% are 1, 12% are 2, 8% are 3 and 15% are 4. The codes
    // below map them to R01, R02, R01, R03 and R01.
    int kind = roll < 30 ? 0 : roll < 65 ? 1 : roll < 77 ? 2 : roll < 85 ? 3 : 4;
    if (tooth != 0) {
        // The roll is still consumed when a tooth is given, so the draw sequence does not depend
        // on the caller.
        kind = AnteriorTeeth.contains(tooth) ? 3 : 1; // closing a root-filled tooth
    } else {
        // A tooth not yet restored nor crowned, of the kind the class needs.
        QList<int> candidates;
        // Kinds 0 and 1 use posterior teeth, 2 and 3 anterior teeth, and 4 either, always skipping
        // teeth already restored or crowned.
        for (int t : kind <= 1 ? PosteriorTeeth : kind <= 3 ? AnteriorTeeth : PosteriorTeeth + AnteriorTeeth)
            if (!m_restored.contains(t) && !m_crowned.contains(t))
                candidates.append(t);
        tooth = freeTooth(candidates);
    }
    if (tooth == 0)
        return;
    m_restored.insert(tooth);
    static const QStringList codes = {u"R01"_s, u"R02"_s, u"R01"_s, u"R03"_s, u"R01"_s};
    QString code = codes.at(kind);
    // Only kinds 0 and 1 at 60 or older consume this draw.
    if (kind <= 1 && patient.age >= 60 && m_random.chance(25))
        code = u"R04"_s; // amalgam, still asked for by some older patients
    addMark(patient, moment, doctor, tooth, u"RESTAURAÇÃO - CLASSE "_s + chart::kindText(kind), Black,
            markRadius(m_random), code, feeOf(code));
}

void Generator::addEndodontia(Patient& patient, QDateTime& moment, int doctor)
{
    QList<int> candidates;
    for (int tooth : PosteriorTeeth + AnteriorTeeth)
        if (!m_rootFilled.contains(tooth))
            candidates.append(tooth);
    const int tooth = freeTooth(candidates);
    if (tooth == 0)
        return;
    const int canals = canalsOf(tooth, m_random);
    const QString code = canals == 1 ? u"E01"_s : canals == 2 ? u"E02"_s : u"E03"_s;
    // The canal count goes into the radius (CR). chart::canalCaption takes canals-1, so a single
    // canal is caption 0.
    addMark(patient, moment, doctor, tooth, u"ENDODONTIA "_s + chart::canalCaption(canals - 1), White, canals, code,
            feeOf(code), m_random.chance(30) ? u"Medicação intracanal com hidróxido de cálcio"_s : QString());
    m_rootFilled.insert(tooth);
    // Half the time the same tooth is closed at once; addRestoration then picks class 3 for an
    // anterior tooth and class 1 otherwise.
    if (m_random.chance(50))
        addRestoration(patient, moment, doctor, tooth);
}

void Generator::addExtraction(Patient& patient, QDateTime& moment, int doctor)
{
    int tooth = 0;
    QString code = u"X01"_s;
    // Half the time a remaining wisdom tooth is tried, and 40% of those are coded as impacted.
    // Otherwise, or when no wisdom tooth remains, a posterior tooth is used.
    if (m_random.chance(50)) {
        tooth = freeTooth(WisdomTeeth);
        if (tooth != 0 && m_random.chance(40))
            code = u"X02"_s;
    }
    if (tooth == 0)
        tooth = freeTooth(PosteriorTeeth);
    if (tooth == 0)
        return;
    addMark(patient, moment, doctor, tooth, u"EXODONTIA"_s, Lime, markRadius(m_random), code, feeOf(code),
            m_random.chance(30) ? u"Sutura; retirar pontos dentro de 8 dias"_s : QString());
    // Marked missing so that later draws for this patient skip the tooth.
    m_missing.insert(tooth);
}

void Generator::addProsthesis(Patient& patient, QDateTime& moment, int doctor)
{
    // A removable denture needs age 55 or more and no removable type already. The && order means
    // the 50% draw happens only when both hold.
    const bool removable = patient.age >= 55 && patient.prosthesisType != u"Esqueléctica"_s
                           && patient.prosthesisType != u"Acrílica"_s && m_random.chance(50);
    if (removable) {
        // A partial denture over one arch: one mark per replaced tooth, the fee on the first.
        const bool upper = m_random.chance(50);
        QList<int> teeth;
        for (int tooth : PosteriorTeeth)
            if (isUpper(tooth) == upper && (m_missing.contains(tooth) || m_random.chance(25)))
                teeth.append(tooth);
        if (teeth.size() < 2)
            teeth = upper ? QList<int>{16, 26} : QList<int>{36, 46};
        // Patients of 70 or more get the acrylic denture; younger ones get the skeletal kind.
        const bool acrylic = patient.age >= 70;
        const QString code = acrylic ? u"P01"_s : u"P02"_s;
        patient.prosthesisType = acrylic ? u"Acrílica"_s : u"Esqueléctica"_s;
        const QString note = acrylic ? u"Dente acrílico (prótese parcial %1)"_s : u"Dente de resina (esquelética %1)"_s;
        const int radius = markRadius(m_random);
        const int view = m_random.chance(60) ? TopChart : LateralChart;
        bool first = true;
        for (int tooth : std::as_const(teeth)) {
            // Every tooth shares one radius and one view. Only the first mark carries the code and
            // the fee, so the denture is charged once.
            addMark(patient, moment, doctor, tooth, u"PRÓTESE"_s, Silver, radius, first ? code : QString(),
                    first ? feeOf(code) : 0, {}, view);
            patient.prosthesisNotes.insert(tooth, note.arg(upper ? u"superior"_s : u"inferior"_s));
            m_missing.insert(tooth);
            first = false;
        }
        return;
    }
    // A crown, on a root-filled tooth when there is one.
    QList<int> candidates;
    // Prefers a root-filled tooth that is still present and uncrowned; the sort fixes the order
    // before the draw.
    for (int tooth : std::as_const(m_rootFilled))
        if (!m_crowned.contains(tooth) && !m_missing.contains(tooth))
            candidates.append(tooth);
    std::sort(candidates.begin(), candidates.end()); // sets have no fixed order
    int tooth = candidates.isEmpty() ? 0 : m_random.pick(candidates);
    if (tooth == 0) {
        // Without such a tooth, any posterior tooth not yet crowned or missing will do.
        QList<int> posterior;
        for (int t : PosteriorTeeth)
            if (!m_crowned.contains(t))
                posterior.append(t);
        tooth = freeTooth(posterior);
    }
    if (tooth == 0)
        return;
    addMark(patient, moment, doctor, tooth, u"PRÓTESE"_s, Silver, markRadius(m_random), u"P03"_s, feeOf(u"P03"_s),
            u"Impressão em silicone; prova na próxima consulta"_s);
    m_crowned.insert(tooth);
    patient.prosthesisNotes.insert(tooth, u"Coroa metalo-cerâmica, cor "_s
                                              + m_random.pick(QList<QString>{u"A1"_s, u"A2"_s, u"A3"_s, u"B2"_s}));
    // A crown sets "Fixa" only when no type is recorded, so a removable type already set is kept.
    if (patient.prosthesisType.isEmpty())
        patient.prosthesisType = u"Fixa"_s;
}

void Generator::addOther(Patient& patient, QDateTime& moment, int doctor)
{
    struct Other {
        QString code;
        QString notes;
        const QList<int>* teeth;
    };
    // The last entry has no code, so its mark gets fee 0, CODEXF is stored null, and it never
    // reaches an invoice.
    static const QList<Other> others = {
        {u"O01"_s, u"Selante de fissuras"_s, &PosteriorTeeth},
        {u"RX1"_s, u"Radiografia periapical"_s, &PosteriorTeeth},
        {u"O02"_s, u"Verniz de flúor na zona cervical (sensibilidade)"_s, &AnteriorTeeth},
        {QString(), u"Ajuste oclusal"_s, &PosteriorTeeth},
    };
    const Other& other = m_random.pick(others);
    const int tooth = freeTooth(*other.teeth);
    if (tooth == 0)
        return;
    addMark(patient, moment, doctor, tooth, u"..."_s, Purple, markRadius(m_random), other.code, feeOf(other.code),
            other.notes);
}

bool Generator::addDescaling(Patient& patient, QDateTime& moment, int doctor)
{
    // At most one descaling every 180 days per patient. Returning false lets makeVisit put a
    // restoration in its place.
    if (m_lastDescaling.isValid() && m_lastDescaling.daysTo(moment.date()) < 180)
        return false;
    const int roll = m_random.below(100);
    // Full-mouth descaling 80% of the time, upper arch 10% and lower arch 10%.
    const QString text = roll < 80   ? u"DESTARTARIZAÇÃO COMPLETA"_s
                         : roll < 90 ? u"DESTARTARIZAÇÃO DENTIÇÃO SUPERIOR"_s
                                     : u"DESTARTARIZAÇÃO DENTIÇÃO INFERIOR"_s;
    // Recorded from the grid's menu: the moment of the command, no tooth and no chart position.
    Treatment row;
    row.date = moment;
    row.savedAt = moment.addSecs(1);
    row.text = text;
    row.colour = Descaling;
    row.view = GridRow;
    row.code = u"D01"_s;
    row.fee = feeOf(row.code);
    row.doctor = doctor;
    patient.treatments.append(row);
    // A descaling takes 10 to 20 minutes. The date is read after the move, so the 180 days count
    // from the day the descaling ended.
    moment = moment.addSecs(m_random.between(600, 1200));
    m_lastDescaling = moment.date();
    return true;
}

void Generator::addChildTreatment(Patient& patient, QDateTime& moment, int doctor)
{
    const int roll = m_random.below(100);
    // Roll bands: 45% restore a milk molar, 15% pulpotomy, 15% milk extraction and 25% a fissure
    // sealant on a first molar, always in the top view.
    if (roll < 45) {
        QList<int> candidates;
        for (int t : MilkMolars)
            if (!m_restored.contains(t))
                candidates.append(t);
        const int tooth = freeTooth(candidates);
        if (tooth != 0) {
            m_restored.insert(tooth);
            const int kind = m_random.chance(50) ? 0 : 1;
            const QString code = kind == 0 ? u"R01"_s : u"R02"_s;
            addMark(patient, moment, doctor, tooth, u"RESTAURAÇÃO - CLASSE "_s + chart::kindText(kind), Black,
                    markRadius(m_random), code, feeOf(code));
        }
    } else if (roll < 60) {
        const int tooth = freeTooth(MilkMolars);
        if (tooth != 0)
            addMark(patient, moment, doctor, tooth, u"ENDODONTIA "_s + chart::canalCaption(4), White, 5, u"E04"_s,
                    feeOf(u"E04"_s));
    } else if (roll < 75) {
        const int tooth = freeTooth(MilkMolars);
        if (tooth != 0) {
            addMark(patient, moment, doctor, tooth, u"EXODONTIA"_s, Lime, markRadius(m_random), u"X03"_s,
                    feeOf(u"X03"_s));
            m_missing.insert(tooth);
        }
    } else {
        const int tooth = freeTooth(FirstMolars);
        if (tooth != 0)
            addMark(patient, moment, doctor, tooth, u"..."_s, Purple, markRadius(m_random), u"O01"_s, feeOf(u"O01"_s),
                    u"Selante de fissuras"_s, TopChart);
    }
}

void Generator::makeVisit(Patient& patient, const QDateTime& start, int doctor, bool first)
{
    QDateTime moment = start;
    // Child here means under 13, while makePatient counts under 18 as a child.
    const bool child = patient.age < 13;
    // A first visit is the first consultation, possibly a panoramic X-ray or fluoride, a descaling
    // for adults, and 0 or 1 treatment.
    if (first) {
        addGridRow(patient, moment, doctor, u"PRIMEIRA CONSULTA"_s, u"C02"_s);
        if (!child && m_random.chance(50)) {
            addGridRow(patient, moment, doctor, u"ORTOPANTOMOGRAFIA"_s, u"RX2"_s);
            patient.panoramic = true;
        }
        if (child && m_random.chance(50))
            addGridRow(patient, moment, doctor, u"APLICAÇÃO TÓPICA DE FLÚOR"_s, u"O02"_s);
        if (!child && m_random.chance(40))
            addDescaling(patient, moment, doctor);
        const int more = m_random.between(0, 1);
        for (int i = 0; i < more; ++i)
            child ? addChildTreatment(patient, moment, doctor) : addRestoration(patient, moment, doctor);
        return;
    }
    // One later visit in five is a check-up, with a descaling for non-children when 180 days have
    // passed.
    if (m_random.chance(20)) {
        addGridRow(patient, moment, doctor, u"CONSULTA DE CONTROLO"_s, u"C01"_s);
        if (!child)
            addDescaling(patient, moment, doctor);
        return;
    }
    const int treatments = m_random.between(1, 3);
    for (int i = 0; i < treatments; ++i) {
        if (child) {
            addChildTreatment(patient, moment, doctor);
            continue;
        }
        const int roll = m_random.below(100);
        // Under 20, a root canal becomes a restoration and a prosthesis becomes another treatment.
        const bool teen = patient.age < 20;
        if (roll < 45)
            addRestoration(patient, moment, doctor);
        else if (roll < 57)
            teen ? addRestoration(patient, moment, doctor) : addEndodontia(patient, moment, doctor);
        else if (roll < 69)
            addExtraction(patient, moment, doctor);
        else if (roll < 79)
            teen ? addOther(patient, moment, doctor) : addProsthesis(patient, moment, doctor);
        else if (roll < 90) {
            if (!addDescaling(patient, moment, doctor))
                addRestoration(patient, moment, doctor);
        } else
            addOther(patient, moment, doctor);
    }
}

void Generator::makeHistory(Patient& patient)
{
    // Cleared before the early return, so the state of the previous patient never carries over,
    // not even to a patient never seen.
    m_missing.clear();
    m_rootFilled.clear();
    m_crowned.clear();
    m_restored.clear();
    m_lastDescaling = QDate();
    if (!patient.firstConsultation.isValid())
        return;

    // Visit days: the first consultation, then up to five more at least two weeks apart, up to a week
    // before today. The draws do not depend on the calendar, so another `today` gives the same visits,
    // moved with it (give or take the few days a weekend or holiday adds).
    QList<QDate> days = {patient.firstConsultation};
    QDate drawn = patient.firstVisitDrawn;
    const int more = m_random.between(0, 5);
    for (int i = 0; i < more; ++i) {
        // Gaps add up from the drawn day, not the moved one. Days within the last week are
        // skipped, and so are all later draws, since they only go further forward.
        drawn = drawn.addDays(m_random.between(14, 150));
        if (drawn <= m_today.addDays(-7))
            days.append(workingDay(drawn));
    }
    for (int i = 0; i < days.size(); ++i) {
        // Draws 18 slots. Slots of 8 and up move on by 2 to skip 13:00 and 13:30: 7 is 12:30, 8
        // becomes 10 which is 14:00, and 17 becomes 19 which is 18:30.
        int slot = m_random.between(0, 17); // 09:00 to 12:30 and 14:00 to 18:30, every half hour
        if (slot >= 8)
            slot += 2;
        const QDateTime start = at(days.at(i), 9 + slot / 2, slot % 2 * 30);
        // 85% of visits are with the patient's own doctor; the rest go to any active doctor,
        // possibly the same one.
        const int doctor = m_random.chance(85) ? patient.doctor : m_random.pick(m_activeDoctors);
        makeVisit(patient, start, doctor, i == 0);
    }
    // NCONS is the number of visit days kept, including the first.
    patient.consultations = int(days.size());
    makePlans(patient);
}

void Generator::makePlans(Patient& patient)
{
    // The age test comes first, so under-13s consume no draw.
    if (patient.age < 13 || !m_random.chance(45))
        return;
    // Plans are dated after the last saved treatment, or at 10:00 on the first consultation when
    // no treatment was recorded.
    const QDateTime lastVisit =
        patient.treatments.isEmpty() ? at(patient.firstConsultation, 10) : patient.treatments.constLast().savedAt;
    bool toothMissing = false; // a gap an implant could fill
    for (int tooth : std::as_const(m_missing))
        toothMissing = toothMissing || PosteriorTeeth.contains(tooth);
    QSet<QString> actions;
    const int plans = m_random.between(1, 3);
    for (int i = 0; i < plans; ++i) {
        Plan plan;
        // Plans are saved 2, 4 and 6 minutes after the last visit.
        plan.savedAt = lastVisit.addSecs(120 * (i + 1));
        plan.doctor = patient.doctor;
        const int roll = m_random.below(100);
        // Both teeth are drawn for every plan, whether or not the chosen action uses them.
        const int tooth = freeTooth(PosteriorTeeth);
        const int other = freeTooth(PosteriorTeeth);
        // A band that needs a tooth or a gap falls through when it has none. For example, a roll
        // of 20 with no free posterior tooth becomes a descaling plan.
        if (roll < 35 && tooth != 0) {
            plan.action = u"Restaurar"_s;
            plan.description = other != 0 && other != tooth ? u"Restaurar %1 e %2 (cáries interproximais, classe II)"_s
                                                                  .arg(std::min(tooth, other))
                                                                  .arg(std::max(tooth, other))
                                                            : u"Restaurar %1 (classe I)"_s.arg(tooth);
            plan.consultations = other != 0 && other != tooth ? 2 : 1;
        } else if (roll < 50 && tooth != 0) {
            plan.action = u"Endodontia"_s;
            plan.description = u"Tratamento endodôntico do %1 seguido de reconstrução"_s.arg(tooth);
            plan.consultations = 3;
        } else if (roll < 62) {
            plan.action = u"Destartarizar"_s;
            plan.description = u"Destartarização e polimento; reforçar higiene oral"_s;
        } else if (roll < 74 && tooth != 0) {
            plan.action = u"Coroa"_s;
            plan.description = u"Coroa metalo-cerâmica no %1"_s.arg(tooth);
            plan.consultations = 2;
            plan.notes = u"Aguarda aprovação do orçamento"_s;
        } else if (roll < 84 && toothMissing) {
            plan.action = u"Implante"_s;
            plan.description = u"Avaliar implante na zona edêntula; pedir TAC"_s;
            plan.consultations = 4;
            plan.notes = u"Enviar orçamento por email"_s;
        } else if (roll < 92) {
            plan.action = u"Branqueamento"_s;
            plan.description = u"Branqueamento em ambulatório com goteiras"_s;
            plan.consultations = 2;
        } else {
            plan.action = u"Reavaliação"_s;
            plan.description = u"Consulta de reavaliação dentro de 6 meses"_s;
        }
        // A repeated action is dropped, so a patient may end with fewer plans than drawn.
        if (!actions.contains(plan.action))
            patient.plans.append(plan);
        actions.insert(plan.action);
    }
}

void Generator::storePatient(Patient& patient)
{
    Row row = {
        {u"NOME"_s, patient.name},
        {u"DNASC"_s, at(patient.birth)},
        {u"IDADE"_s, patient.age},
        {u"SEXO"_s, QString(patient.sex)},
        {u"BENIF"_s, patient.healthSystem},
        {u"MEDICO"_s, patient.doctor},
        {u"NCONS"_s, patient.consultations},
        {u"D1CONS"_s, patient.firstConsultation.isValid() ? QVariant(at(patient.firstConsultation)) : QVariant()},
    };
    row += patient.fields;
    if (!patient.prosthesisType.isEmpty()) {
        row.append({u"PROTESE"_s, patient.prosthesisType});
        // The mould number is three digits, zero-padded: M-001.
        row.append({u"MN"_s, u"M-%1"_s.arg(++m_mouldNumber, 3, 10, QChar(u'0'))});
    }
    if (patient.panoramic)
        row.append({u"RXPN"_s, u"OPG-%1"_s.arg(++m_panoramicNumber, 4, 10, QChar(u'0'))});
    insert(m_connection, u"Klvid"_s, row);
    count(u"Klvid"_s);
    // The Klvid id read here links BDTR (NFTR), KLVP (NFP), PROTESE (NFPROT) and the invoices to
    // this patient.
    patient.number = int(m_connection.backend().lastInsertId());
    if (patient.number > LargestLinkedPatient)
        return; // the detail tables cannot name such a patient

    for (const Treatment& treatment : std::as_const(patient.treatments)) {
        insert(m_connection, u"BDTR"_s,
               {{u"NFTR"_s, patient.number},
                {u"DATA"_s, treatment.date},
                {u"DENTE"_s, treatment.tooth},
                {u"honor"_s, treatment.fee},
                {u"CX"_s, treatment.x},
                {u"CY"_s, treatment.y},
                {u"CC"_s, treatment.colour},
                {u"CR"_s, treatment.radius},
                {u"CF"_s, treatment.view},
                {u"TRATAMENTO"_s, treatment.text},
                {u"DATAI"_s, treatment.savedAt},
                {u"CODEXF"_s, treatment.code.isEmpty() ? QVariant() : QVariant(treatment.code)},
                {u"medico"_s, treatment.doctor},
                {u"notast"_s, treatment.notes.isEmpty() ? QVariant() : QVariant(treatment.notes)}});
        count(u"BDTR"_s);
    }
    for (const Plan& plan : std::as_const(patient.plans)) {
        insert(m_connection, u"KLVP"_s,
               {{u"NFP"_s, patient.number},
                {u"ACCAO"_s, plan.action},
                {u"NCE"_s, plan.consultations},
                {u"DATAI"_s, plan.savedAt},
                {u"DESCRICAO"_s, plan.description},
                {u"medico"_s, plan.doctor},
                {u"notasp"_s, plan.notes.isEmpty() ? QVariant() : QVariant(plan.notes)}});
        count(u"KLVP"_s);
    }
    if (!patient.prosthesisNotes.isEmpty()) {
        Row notes = {{u"NFPROT"_s, patient.number}};
        // One PROTESE row per patient, with one column per tooth named D plus the tooth: a note
        // for tooth 26 goes in D26.
        for (auto it = patient.prosthesisNotes.cbegin(); it != patient.prosthesisNotes.cend(); ++it)
            notes.append({u"D%1"_s.arg(it.key()), it.value()});
        insert(m_connection, u"PROTESE"_s, notes);
        count(u"PROTESE"_s);
    }
}

void Generator::fillPatients()
{
    for (int i = 0; i < PatientCount; ++i) {
        Patient patient = makePatient();
        makeHistory(patient);
        storePatient(patient);
        // Appended after storing, so the copy carries its Klvid number for fillInvoices and its
        // name for later recommendations.
        m_patients.append(patient);
    }
}

void Generator::fillAgenda()
{
    static const QList<QString> notes = {u"Traz radiografias anteriores"_s, u"Confirmado por telefone"_s,
                                         u"Pediu orçamento"_s, u"Chega 10 minutos mais tarde"_s,
                                         u"Ligar na véspera a lembrar"_s};
    static const QList<QString> childNotes = {u"Vem acompanhado pela mãe"_s, u"Vem acompanhado pelo pai"_s,
                                              u"Confirmado por telefone"_s};
    static const QList<QString> returnCodes = {u"C01"_s, u"C01"_s, u"D01"_s, u"R02"_s, u"R01"_s,
                                               u"E03"_s, u"P03"_s, u"X01"_s, u"C03"_s};
    static const QList<QString> childCodes = {u"C01"_s, u"R01"_s, u"E04"_s, u"O01"_s, u"O02"_s};
    QList<QString> daySlots;
    // 09:00 to 18:30 every half hour without 13:00 and 13:30: 9 hours times 2 makes 18 slots.
    for (int hour = 9; hour <= 18; ++hour)
        if (hour != 13)
            for (int minute : {0, 30})
                daySlots.append(u"%1:%2"_s.arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0')));

    QSet<QString> booked; // one appointment per patient today
    for (int doctor : std::as_const(m_activeDoctors)) {
        // All of the doctor's own unbooked patients come first; other patients are added only
        // while the list is shorter than six.
        QList<const Patient*> candidates;
        for (const Patient& patient : std::as_const(m_patients))
            if (patient.doctor == doctor && !booked.contains(patient.name))
                candidates.append(&patient);
        for (const Patient& patient : std::as_const(m_patients))
            if (patient.doctor != doctor && !booked.contains(patient.name) && candidates.size() < AppointmentsPerDoctor)
                candidates.append(&patient);
        m_random.shuffle(candidates);

        QList<QString> times = daySlots;
        m_random.shuffle(times);
        // Six random slots are kept, then sorted. Zero-padded "HH:MM" text sorts in time order.
        times = times.mid(0, AppointmentsPerDoctor);
        std::sort(times.begin(), times.end());
        // A doctor with fewer candidates than slots gets only as many bookings as candidates.
        for (int i = 0; i < times.size() && i < candidates.size(); ++i) {
            const Patient& patient = *candidates.at(i);
            booked.insert(patient.name);
            const bool child = patient.age < 13;
            // A patient never seen books a first consultation; others draw a code from the list
            // for their age.
            const QString code = !patient.firstConsultation.isValid() ? u"C02"_s
                                 : child                              ? m_random.pick(childCodes)
                                                                      : m_random.pick(returnCodes);
            QVariant note;
            if (code == u"C03"_s)
                note = u"Urgência: dor desde ontem"_s;
            else if (m_random.chance(40))
                note = m_random.pick(child ? childNotes : notes);
            insert(m_connection, u"agenda"_s,
                   {{u"codmedico"_s, doctor},
                    {u"data"_s, at(m_today)},
                    {u"hora"_s, times.at(i)},
                    {u"nomeag"_s, patient.name},
                    {u"codexame"_s, code},
                    {u"estado"_s, i < times.size() / 2 ? u"C"_s : u"M"_s},
                    {u"notasag"_s, note}});
            count(u"agenda"_s);
        }
    }
}

void Generator::fillInvoices()
{
    struct Invoice {
        QDateTime date;
        int patient;
        QList<QPair<QString, double>> lines;
    };
    QList<Invoice> invoices;
    int invoiced = 0;
    for (const Patient& patient : std::as_const(m_patients)) {
        if (invoiced == InvoicedPatients)
            break;
        // The 30% draw happens only for patients with treatments and a number the detail tables
        // can hold.
        if (patient.treatments.isEmpty() || patient.number > LargestLinkedPatient || !m_random.chance(30))
            continue;
        // One invoice for each of the patient's last one or two visits.
        QMap<QDate, Invoice> byDay;
        for (const Treatment& treatment : patient.treatments) {
            if (treatment.code.isEmpty() || treatment.fee <= 0)
                continue;
            // Treatments are grouped by day, keeping only lines with a code and a positive fee.
            // The first line of a day creates its invoice through operator[].
            Invoice& invoice = byDay[treatment.date.date()];
            invoice.patient = patient.number;
            // The invoice is dated 10 minutes after the latest line of that day was saved.
            invoice.date = std::max(invoice.date, treatment.savedAt.addSecs(600));
            invoice.lines.append({treatment.code, treatment.fee});
        }
        const QList<Invoice> visits = byDay.values();
        // QMap orders by day, so the slice keeps the last one or two visit days with fees.
        const int take = std::min<int>(int(visits.size()), m_random.between(1, 2));
        invoices += visits.mid(visits.size() - take);
        ++invoiced;
    }
    // Invoice numbers count from 1 in date order across all patients.
    std::sort(invoices.begin(), invoices.end(), [](const Invoice& a, const Invoice& b) { return a.date < b.date; });
    int number = 0;
    for (const Invoice& invoice : std::as_const(invoices)) {
        ++number;
        double total = 0;
        for (const auto& [code, price] : invoice.lines) {
            insert(m_connection, u"linhas"_s,
                   {{u"numerof"_s, number},
                    {u"tipof"_s, u"FT"_s},
                    {u"codexf"_s, code},
                    {u"precof"_s, price},
                    {u"CODUTENTEF"_s, invoice.patient}});
            count(u"linhas"_s);
            total += price;
        }
        // The invoice row follows its lines, with total as the sum of their prices.
        insert(m_connection, u"factura"_s,
               {{u"numero"_s, number},
                {u"data"_s, invoice.date},
                {u"total"_s, total},
                {u"tipo"_s, u"FT"_s},
                {u"CODUE"_s, invoice.patient}});
        count(u"factura"_s);
    }
}

// Tables the demo writes; any row in one of them means the directory holds a database in use.
const QStringList FilledTables = {u"Klvid"_s,     u"BDTR"_s,     u"KLVP"_s,    u"PROTESE"_s, u"MEDICO"_s,  u"EXAME"_s,
                                  u"CONVENCAO"_s, u"MATERAIS"_s, u"EMPRESA"_s, u"agenda"_s,  u"factura"_s, u"linhas"_s};

void refuseFilledDatabase(engine::Connection& connection)
{
    // Tables that do not exist are skipped. The first table found with rows stops the demo, and
    // Klvid gets its own message with the patient count.
    for (const QString& table : FilledTables) {
        if (!connection.tableExists(table))
            continue;
        const int rows = rowCount(connection, table);
        if (rows == 0)
            continue;
        if (table == u"Klvid"_s)
            throw DemoRefused(
                u"A base de dados em «%1» já tem pacientes (%2). A demonstração só é criada numa "
                u"base de dados vazia, para nunca apagar nem misturar dados reais."_s.arg(connection.location())
                    .arg(rows));
        throw DemoRefused(u"A base de dados em «%1» já tem dados na tabela %2 (%3 registos). A demonstração só é "
                          u"criada numa base de dados vazia, para nunca apagar nem misturar dados reais."_s
                              .arg(connection.location(), table)
                              .arg(rows));
    }
}

} // namespace

QList<DemoTableCount> fillDemoPractice(engine::Connection& connection, QDate today)
{
    // The check runs before any transaction or table creation, so a refused database is left
    // untouched.
    refuseFilledDatabase(connection);
    // Joins a transaction the caller already has open and commits or rolls back only one it
    // started itself.
    const bool ownTransaction = !connection.inTransaction();
    if (ownTransaction)
        connection.startTransaction();
    try {
        data::createMissingTables(connection);
        data::createReferenceTables(connection);
        data::createSiblingTables(connection);
        QList<DemoTableCount> counts = Generator(connection, today).fill();
        if (ownTransaction)
            connection.commit();
        return counts;
    } catch (...) {
        if (ownTransaction)
            connection.rollback();
        throw;
    }
}

} // namespace tools
