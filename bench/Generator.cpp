// Synthetic practice database: Portuguese patients, treatments over ten years, plans, prostheses, radiographs.
#include "bench/Generator.h"
#include "tools/SampleData.h"

#include "data/SchemaCreation.h"
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "engine/Location.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// xoshiro256** seeded by splitmix64: the same seed gives the same rows with any standard library.
class Random {
public:
    // Fills the four state words with consecutive splitmix64 outputs of the seed.
    explicit Random(quint64 seed)
    {
        for (auto& word : m_state) {
            seed += 0x9E3779B97F4A7C15ull;
            quint64 z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }
    quint64 next()
    {
        // This is the xoshiro256** step: the output is taken from word 1 before the state is
        // advanced.
        const quint64 result = rotl(m_state[1] * 5, 7) * 9;
        const quint64 t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }
    // Takes the top 53 bits of next() and scales them by 2^-53, giving a multiple of 2^-53 in [0,
    // 1).
    double unit() { return double(next() >> 11) * 0x1.0p-53; } // [0, 1)
    // Truncation keeps the result below n; for example, a unit of 0.999 with n 10 gives 9.
    int below(int n) { return int(unit() * n); }               // [0, n)
    // Both ends are included: between(1, 3) adds 1 to below(3), giving 1, 2 or 3.
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(double p) { return unit() < p; }
    // Favours the first entries of a list ranked by frequency, as names and surnames are.
    int ranked(int n)
    {
        const double u = unit();
        // Squaring skews the result toward index 0. With n 100, index 0 needs u below 0.1, a 10%
        // chance, while index 99 needs u of about 0.995 or more.
        return int(u * u * n);
    }
    template <typename T, size_t N>
    const T& pick(const std::array<T, N>& items)
    {
        return items[size_t(below(int(N)))];
    }
    template <typename T, size_t N>
    const T& pickRanked(const std::array<T, N>& items)
    {
        return items[size_t(ranked(int(N)))];
    }
    template <typename T>
    const T& pick(const QList<T>& items)
    {
        return items[below(int(items.size()))];
    }
    template <typename T>
    const T& pickRanked(const QList<T>& items)
    {
        return items[ranked(int(items.size()))];
    }

private:
    static quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }
    std::array<quint64, 4> m_state{};
};

// SNS appears three times, so pick returns it for 3 of every 8 draws on average.
const std::array<const char16_t*, 8> healthSystems{u"SNS",  u"SNS",       u"SNS",   u"ADSE",
                                                   u"SAMS", u"MULTICARE", u"MÉDIS", u"ADVANCECAR"};
// honor is the base fee. onTooth decides whether a treatment row gets a tooth number.
struct Procedure {
    const char16_t* code;
    const char16_t* text;
    double honor;
    bool onTooth;
};
const std::array<Procedure, 22> procedures{{
    {u"RC1", u"RESTAURAÇÃO - CLASSE I", 45, true},
    {u"RC2", u"RESTAURAÇÃO - CLASSE II", 55, true},
    {u"RC3", u"RESTAURAÇÃO - CLASSE III", 50, true},
    {u"RC4", u"RESTAURAÇÃO - CLASSE IV", 60, true},
    {u"RC5", u"RESTAURAÇÃO - CLASSE V", 45, true},
    {u"EXO", u"EXODONTIA", 40, true},
    {u"EXS", u"EXODONTIA - DENTE DO SISO", 80, true},
    {u"DES", u"DESTARTARIZAÇÃO", 40, false},
    {u"EN1", u"ENDODONTIA - 1 CANAL", 120, true},
    {u"EN2", u"ENDODONTIA - 2 CANAIS", 160, true},
    {u"EN3", u"ENDODONTIA - 3 CANAIS", 200, true},
    {u"CON", u"CONSULTA", 30, false},
    {u"BRA", u"BRANQUEAMENTO", 250, false},
    {u"SEL", u"SELANTE DE FISSURAS", 25, true},
    {u"CMC", u"COROA METALO-CERÂMICA", 350, true},
    {u"IMP", u"IMPLANTE", 900, true},
    {u"OPG", u"ORTOPANTOMOGRAFIA", 35, false},
    {u"FLU", u"APLICAÇÃO DE FLÚOR", 20, false},
    {u"CUR", u"CURETAGEM", 45, true},
    {u"PPR", u"PRÓTESE PARCIAL REMOVÍVEL", 450, false},
    {u"RPE", u"RADIOGRAFIA PERIAPICAL", 15, true},
    {u"POL", u"POLIMENTO", 20, false},
}};
// Frequencies of the procedures above (consultations, fillings and scaling are the bulk).
const std::array<int, 22> procedureWeights{14, 16, 6, 3, 5, 6, 2, 12, 3, 2, 2, 10, 1, 3, 2, 1, 3, 3, 2, 1, 5, 4};

const std::array<int, 6> colours{0, 16777215, 65280, 12632256, 2, 8388736};
const std::array<const char16_t*, 4> planActions{u"PLANO", u"ORÇAMENTO", u"REVISÃO", u"URGÊNCIA"};
const std::array<const char16_t*, 8> planTexts{u"REABILITAÇÃO ORAL - ARCADA SUPERIOR",
                                               u"REABILITAÇÃO ORAL - ARCADA INFERIOR",
                                               u"TRATAMENTO ORTODÔNTICO",
                                               u"DESTARTARIZAÇÃO E POLIMENTO",
                                               u"RESTAURAÇÕES DOS QUADRANTES 1 E 2",
                                               u"IMPLANTE E COROA",
                                               u"ENDODONTIA E COROA",
                                               u"PRÓTESE PARCIAL REMOVÍVEL"};
const std::array<const char16_t*, 5> prosthesisKinds{u"COROA METALO-CERÂMICA", u"PONTE", u"IMPLANTE",
                                                     u"PRÓTESE REMOVÍVEL", u"COROA DE ZIRCÓNIA"};
const std::array<const char16_t*, 4> radiographKinds{u"PERIAPICAL", u"BITE-WING", u"ORTOPANTOMOGRAFIA", u"OCLUSAL"};

QString text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// A name of the ranked list other than the one already taken.
QString other(Random& random, const QStringList& names, const QString& taken)
{
    // Draws again until the name differs from taken, so a person never carries the same first name
    // twice.
    QString name;
    do
        name = random.pickRanked(names);
    while (name == taken);
    return name;
}

QString patientName(Random& random, bool female)
{
    const tools::SampleData& sample = tools::SampleData::instance();
    QStringList parts;
    const QStringList& firstNames = female ? sample.femaleNames : sample.maleNames;
    const QString first = random.pickRanked(firstNames);
    parts << first;
    // Half the women named MARIA get a second name from namesAfterMaria. Otherwise a second first
    // name is added for 30% of women and 35% of men.
    if (female && first == u"MARIA"_s && random.chance(0.5))
        parts << random.pick(sample.namesAfterMaria);
    else if (random.chance(female ? 0.3 : 0.35))
        parts << other(random, firstNames, first);
    const int surnameCount = random.chance(0.65) ? 2 : 3;
    QList<const tools::SampleSurname*> chosen;
    // Surnames are drawn until the count is reached. A repeat, compared by pointer, is thrown
    // away, so no name holds the same surname twice.
    while (chosen.size() < surnameCount) {
        const tools::SampleSurname* surname = &random.pickRanked(sample.surnames);
        if (chosen.contains(surname))
            continue;
        chosen.append(surname);
        // A surname that has a particle gets it written in front a quarter of the time.
        if (!surname->particle.isEmpty() && random.chance(0.25))
            parts << surname->particle;
        parts << surname->name;
    }
    QString name = parts.join(u' ');
    // Each pass drops the second-to-last word, so "A B C D E" becomes "A B C E". The first name
    // and the last surname always stay.
    while (name.size() > 50) // the field holds 50 characters: drop the middle surnames
        name = name.section(u' ', 0, -3) + u' ' + name.section(u' ', -1);
    return name;
}

// A digit string of the given length with a first digit in [firstLow, firstHigh].
QString digits(Random& random, int length, int firstLow = 1, int firstHigh = 9)
{
    // The first digit comes from [firstLow, firstHigh], then uniform digits follow up to the
    // length; digits(random, 3, 0, 9) may give "042".
    QString result = QString::number(random.between(firstLow, firstHigh));
    while (result.size() < length)
        result += QChar(u'0' + random.below(10));
    return result;
}

// A mobile number (91, 92, 93, 96) or a landline (2...), nine digits.
QString phoneNumber(Random& random)
{
    static constexpr std::array<int, 4> mobile{1, 2, 3, 6};
    // 70% are mobiles: '9', then one of 1, 2, 3 or 6, then seven digits, e.g. "93" followed by
    // "1234567". The rest are '2' followed by eight digits, so both forms have nine digits.
    if (random.chance(0.7))
        return u'9' + QString::number(random.pick(mobile)) + digits(random, 7, 0, 9);
    return u'2' + digits(random, 8, 1, 9);
}

QDateTime dayAt(const QDate& day, int minutes)
{
    // minutes counts from midnight, so 9 * 60 + 15 * 3 = 585 gives 09:45.
    return QDateTime(day, QTime(minutes / 60, minutes % 60));
}

// An FDI tooth number: permanent teeth mostly, a few deciduous ones.
QString toothNumber(Random& random)
{
    // Deciduous teeth (8% of draws) run from 51 to 85 with a units digit of 1 to 5; permanent
    // teeth run from 11 to 48.
    if (random.chance(0.08))
        return QString::number(random.between(5, 8) * 10 + random.between(1, 5));
    return QString::number(random.between(1, 4) * 10 + random.between(1, 8));
}

const Procedure& pickProcedure(Random& random)
{
    // The weights sum to 106, computed once.
    static const int total = [] {
        int sum = 0;
        for (int w : procedureWeights)
            sum += w;
        return sum;
    }();
    // Walks the cumulative weights. A draw of 35 passes RC1 (14, leaving 21) and RC2 (16, leaving
    // 5), and RC3's 6 takes it below zero, so RC3 is picked.
    int draw = random.below(total);
    for (size_t i = 0; i < procedures.size(); ++i) {
        draw -= procedureWeights[i];
        if (draw < 0)
            return procedures[i];
    }
    return procedures.back();
}

QVariant textOrNull(const QString& value)
{
    // Empty strings are bound as null values.
    return value.isEmpty() ? QVariant() : QVariant(value);
}

} // namespace

GeneratedCounts generateDatabase(const QString& location, const GeneratorOptions& options)
{
    // Unusable counts are rejected before any folder or table is created.
    if (options.patients < 1 || options.treatments < 0)
        throw engine::EngineError(u"Número de doentes ou de tratamentos inválido."_s);
    const bool server = engine::isServerLocation(location);
    // A folder location is refused if it already holds klv.sqlite. A server location is checked
    // only after connecting, and is refused only if Klvid already has rows.
    if (!server && QFileInfo::exists(QDir(location).absoluteFilePath(u"klv.sqlite"_s)))
        throw engine::EngineError(u"Já existe uma base de dados em «%1»."_s.arg(location));

    Random random(options.seed);
    GeneratedCounts counts;
    auto connection = engine::Connection::createDefault(u"Zuvazezo"_s);
    if (!server)
        QDir().mkpath(location);
    connection->open(location);
    if (server && connection->tableExists(u"Klvid"_s)
        && connection->select(u"select count(*) from Klvid"_s).value(0).value(0).toLongLong() > 0)
        throw engine::EngineError(u"Já existe uma base de dados com doentes em «%1»."_s.arg(location));
    data::createMissingTables(*connection);
    data::createReferenceTables(*connection);

    // All dates are fixed rather than taken from today. span counts the days from 2015-01-02 to
    // 2024-12-31, which is 3651.
    const QDate reference(2025, 1, 1); // ages are counted at this day, so that a seed always gives the same rows
    const QDate firstDay(2015, 1, 2);
    const int span = int(firstDay.daysTo(QDate(2024, 12, 31)));
    // Treatments, plans, prostheses and radiographs name only the patient numbers 1 to linked.
    const int linked = std::min(options.patients, maxLinkedPatient);

    // All inserts below run in one transaction. On any exception it is rolled back and the
    // exception is rethrown.
    connection->startTransaction();
    try {
        const QStringList doctors{u"DR. ANTÓNIO MANUEL FERREIRA"_s, u"DRA. ANA RITA MARQUES"_s,
                                  u"DR. PEDRO MIGUEL SOUSA"_s};
        // SIGLA holds up to three letters of the second word: "DR. ANTÓNIO MANUEL FERREIRA" gives
        // "ANT" and "DRA. ANA RITA MARQUES" gives "ANA".
        for (const QString& doctor : doctors)
            connection->execute(u"insert into MEDICO (NOME, SIGLA, ACTIVO) values (?, ?, ?)"_s,
                                {doctor, doctor.section(u' ', 1, 1).left(3), true});
        for (const Procedure& procedure : procedures)
            connection->execute(u"insert into EXAME (CODIGO, DESCRICAO) values (?, ?)"_s,
                                {text(procedure.code), text(procedure.text)});

        const QString insertPatient =
            u"insert into Klvid (NOME, MORADA, DNASC, NATUR, D1CONS, TELEF, PROF, ESTADO, "
            "BENIFIC, IDADE, BENIF, CPOSTAL, CIDADE, SEXO, NCONTRIB, NCONS, PERUTENTE, MEDICO, movel) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
        const tools::SampleData& sample = tools::SampleData::instance();
        for (int nf = 1; nf <= options.patients; ++nf) {
            const bool female = random.chance(0.55);
            const tools::SampleTown& city = random.pick(sample.towns);
            // Birth days fall from 1935-01-01 up to the last day of 2020.
            const QDate born =
                QDate(1935, 1, 1).addDays(random.below(int(QDate(1935, 1, 1).daysTo(QDate(2021, 1, 1)))));
            // Age at the reference day, one less while the birthday is still ahead in 2025. For
            // example, someone born 1980-06-15 is 45 - 1 = 44.
            int age = reference.year() - born.year();
            if (QDate(reference.year(), born.month(), born.day()) > reference)
                --age;
            QString address = random.pick(sample.streets).toUpper() + u", "_s + QString::number(random.between(1, 480));
            if (random.chance(0.6))
                address += u' ' + random.pick(sample.floors).toUpper();
            const QString married = female ? (random.chance(0.5) ? u"CASADA"_s : u"SOLTEIRA"_s)
                                           : (random.chance(0.5) ? u"CASADO"_s : u"SOLTEIRO"_s);
            // The values follow insertPatient's columns one for one. A braced list evaluates left
            // to right, so the random draws happen in this order, and reordering them changes
            // every later row for the same seed.
            connection->execute(
                insertPatient,
                {
                    patientName(random, female),
                    address,
                    born.startOfDay(),
                    random.pick(sample.birthplaces).left(20),
                    dayAt(firstDay.addDays(random.below(span)), 0),
                    phoneNumber(random),
                    female ? random.pick(sample.professions).female : random.pick(sample.professions).male,
                    married,
                    digits(random, 11, 1, 2),
                    age,
                    text(random.pick(healthSystems)),
                    QString::number(random.between(city.postalLow, city.postalHigh)) + digits(random, 3, 0, 9),
                    city.name,
                    female ? u"F"_s : u"M"_s,
                    digits(random, 9, 1, 2),
                    random.between(1, 40),
                    random.chance(0.2) ? QVariant(random.between(10, 80)) : QVariant(),
                    random.between(1, 3),
                    random.chance(0.5) ? QVariant(u"9"_s + digits(random, 8, 1, 6)) : QVariant(),
                });
            ++counts.patients;
        }

        // Treatments in the order they were done, each for any patient a detail row can name.
        const QString insertTreatment = u"insert into BDTR (NFTR, DATA, DENTE, honor, CX, CY, CC, CR, CF, TRATAMENTO, "
                                        "DATAI, CODEXF, UDATAPAGA, medico, notast) "
                                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
        // Each treatment leaves two audit rows, as a real practice's log holds: the chart click that
        // saved it and the later edit of its fee, procedure code and doctor.
        const QString insertLog = u"insert into \"logs.db\" (data, app, tabela, accao, descr) values (?, ?, ?, ?, ?)"_s;
        for (int i = 0; i < options.treatments; ++i) {
            const Procedure& procedure = pickProcedure(random);
            // Days rise with i and are spread evenly over span, so the rows go in date order. The
            // last one lands just before 2024-12-31.
            const QDate day = firstDay.addDays(qint64(double(i) / std::max(options.treatments, 1) * span));
            // Times run in 15-minute steps from 09:00 to 18:45.
            const QDateTime when = dayAt(day, 9 * 60 + 15 * random.below(40));
            // The fee is 90% to 120% of the base, rounded to the nearest half unit. For example,
            // CON 30 with a unit of 0.5 gives 31.5; doubled that is 63, rounded 63, halved 31.5.
            const double honor = std::round(procedure.honor * (0.9 + 0.3 * random.unit()) * 2) / 2;
            // 85% of treatments are paid, on a day 0 to 29 days after the treatment; the rest keep
            // a null payment date.
            const bool paid = random.chance(0.85);
            const int patient = random.between(1, linked);
            connection->execute(
                insertTreatment,
                {
                    patient,
                    when,
                    procedure.onTooth ? QVariant(toothNumber(random)) : QVariant(),
                    honor,
                    random.between(0, 620),
                    random.between(0, 300),
                    random.pick(colours),
                    random.between(1, 5),
                    random.between(0, 6),
                    text(procedure.text),
                    when,
                    text(procedure.code),
                    paid ? QVariant(when.addDays(random.below(30))) : QVariant(),
                    random.between(1, 3),
                    random.chance(0.05) ? QVariant(u"VOLTAR EM %1 SEMANAS"_s.arg(random.between(1, 6))) : QVariant(),
                });
            ++counts.treatments;
            const QString description =
                u"registo: "_s + QString::number(patient) + u"  Tratamento: "_s + text(procedure.text);
            // The two log rows share a description and are one minute apart.
            connection->execute(insertLog, {when, u"KLV"_s, u"Tratamentos"_s, u"gravado"_s, description});
            connection->execute(insertLog, {when.addSecs(60), u"KLV"_s, u"Tratamentos"_s, u"gravado"_s, description});
            counts.logRows += 2;
        }

        const QString insertPlan = u"insert into KLVP (NFP, ACCAO, NCE, DATAI, DESCRICAO, medico, notasp) "
                                   "values (?, ?, ?, ?, ?, ?, ?)"_s;
        // Builds the column list NFPROT, D11 to D18, … D41 to D48 with 33 placeholders, matching
        // the patient number plus the 32 values bound below.
        QString insertProsthesis = u"insert into PROTESE (NFPROT"_s;
        QString prosthesisMarks = u"?"_s;
        for (int quadrant = 1; quadrant <= 4; ++quadrant)
            for (int tooth = 1; tooth <= 8; ++tooth) {
                insertProsthesis += u", D%1%2"_s.arg(quadrant).arg(tooth);
                prosthesisMarks += u", ?"_s;
            }
        insertProsthesis += u") values ("_s + prosthesisMarks + u')';
        const QString insertRadiograph = u"insert into \"RAIOX.DB\" (NFRX, NUMIMG, NOTAS) values (?, ?, ?)"_s;
        for (int nf = 1; nf <= linked; ++nf) {
            // Each patient gets zero to four plans, with NCE numbered from 1.
            const int plans = random.between(0, 4);
            for (int p = 1; p <= plans; ++p) {
                connection->execute(insertPlan,
                                    {
                                        nf,
                                        text(random.pick(planActions)),
                                        p,
                                        dayAt(firstDay.addDays(random.below(span)), 9 * 60 + 15 * random.below(40)),
                                        text(random.pick(planTexts)),
                                        random.between(1, 3),
                                        random.chance(0.1) ? QVariant(u"AGUARDA APROVAÇÃO DO ORÇAMENTO"_s) : QVariant(),
                                    });
                ++counts.plans;
            }
            // 15% of the linked patients get a prosthesis row, and each of its 32 tooth columns
            // holds a kind 8% of the time.
            if (random.chance(0.15)) {
                QVariantList values{nf};
                for (int t = 0; t < 32; ++t)
                    values.append(random.chance(0.08) ? QVariant(text(random.pick(prosthesisKinds))) : QVariant());
                connection->execute(insertProsthesis, values);
                ++counts.prostheses;
            }
            // 30% of the linked patients get one to three radiographs numbered from 1. The note is
            // the kind plus a tooth, for example "BITE-WING 36".
            if (random.chance(0.3)) {
                const int images = random.between(1, 3);
                for (int n = 1; n <= images; ++n) {
                    connection->execute(
                        insertRadiograph,
                        {nf, n, textOrNull(text(random.pick(radiographKinds)) + u' ' + toothNumber(random))});
                    ++counts.radiographs;
                }
            }
        }
        // The commit comes only after every insert has succeeded, and the connection is closed
        // only on this path.
        connection->commit();
    } catch (...) {
        connection->rollback();
        throw;
    }
    connection->close();
    return counts;
}

} // namespace bench
