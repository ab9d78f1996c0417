// Text export of the current patient: quoted values separated by commas, as stored, no escaping.
#include "printout/TextExport.h"

#include "data/DataModule.h"
#include "engine/Field.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace printout {

// The files are written in this order, which is not the order of the view numbers: 6 comes before
// 5 and 4, and view 0 comes last.
const TreatmentFile TreatmentFiles[7] = {
    {1, "Tratamentos Topo.TXT"},
    {2, "Tratamentos Lateral.TXT"},
    {3, "Tratamentos 3D.TXT"},
    {6, "Tratamentos Primeira Consulta.TXT"},
    {5, "Tratamentos Primeira Consulta de Leite.TXT"},
    {4, "Tratamentos Denticao de Leite.TXT"},
    {0, "Tratamentos sem imagem.TXT"},
};

namespace {

const QString CrLf = u"\r\n"_s;

QString quoted(const QString& value)
{
    return u'"' + value + u'"';
}

// A null date gives an empty string, which quoted() turns into "".
QString dateText(const engine::Field& field)
{
    return field.isNull() ? QString() : engine::regionalDateText(field.asDate());
}

} // namespace

// The header and the values both have 49 columns: 23 fields, R1 to R16, then 10 more. NF is the
// only value left unquoted, and no CR LF follows the record.
QString clinicalFileText(data::DataModule& dm)
{
    engine::Table& t = dm.patients;
    auto text = [&t](const char* name) { return t.fieldByName(QString::fromLatin1(name)).asString(); };
    const QString notes = text("OUTROS");
    // Numbers go through asInteger, so IDADE and PERUTENTE are quoted digit strings such as "37".
    QStringList values{
        quoted(text("NOME")),
        QString::number(t.fieldByName(u"NF"_s).asInteger()),
        quoted(text("MORADA")),
        quoted(text("TELEF")),
        quoted(text("ESTADO")),
        quoted(text("BENIF")),
        quoted(text("BENIFIC")),
        quoted(dateText(t.fieldByName(u"DNASC"_s))),
        quoted(QString::number(t.fieldByName(u"IDADE"_s).asInteger())),
        quoted(text("NATUR")),
        quoted(text("PROF")),
        quoted(dateText(t.fieldByName(u"D1CONS"_s))),
        quoted(text("RECOMEND")),
        quoted(text("TRMED")),
        quoted(text("MEDIC")),
        quoted(text("NOMEMU")),
        quoted(text("OPERADO")),
        quoted(text("OPERADOQ")),
        quoted(text("PA")),
        quoted(text("COSPE")),
        quoted(text("MEDO")),
        quoted(text("ULTVD")),
        quoted(text("ULTVDM")),
    };
    for (int i = 1; i <= 16; ++i)
        values.append(quoted(t.fieldByName(u"R%1"_s.arg(i)).asString()));
    // OUTROS fills both the OUTROS column and the last column, MOTIVO.
    values += QStringList{
        quoted(notes),
        quoted(text("RXPN")),
        quoted(text("MN")),
        quoted(text("PROTESE")),
        quoted(text("APARELHOS")),
        quoted(QString::number(t.fieldByName(u"PERUTENTE"_s).asInteger())),
        quoted(text("CENTROS")),
        quoted(text("NCENTROS")),
        quoted(text("MEDICO1")),
        quoted(notes),
    };
    return u"NOME,NF,MORADA,TELEFONE,ESTADO,BENIF,NBENIF,DNASC,IDADE,NATUR,PROF,D1CONS,RECOM,TRATAM,MEDIC,"_s
           u"MUC,OPER,QUE,PA,COSPE,MEDO,UIDAD,NOMEDICO,R1,R2,R3,R4,R5,R6,R7,R8,R9,R10,R11,R12,R13,R14,"_s
           u"R15,R16,OUTROS,RX,MOLDES,PROT,APAR,PERUTENTE,CENTROS,NCENTROS,MEDICO,MOTIVO"_s
           + CrLf + values.join(u',');
}

QString treatmentFileText(data::DataModule& dm, int view)
{
    engine::Table& t = dm.treatments;
    QString text = u"DATA,DENTE,TRATAMENTO"_s + CrLf;
    // The filter has no space after "=", for example view 3 gives "CF =3". On return or on an
    // exception, filtering is switched off even if it was on before, and the filter string stays
    // set.
    t.setFiltered(false);
    t.setFilter(u"CF ="_s + QString::number(view));
    t.setFiltered(true);
    try {
        for (t.first(); !t.eof(); t.next())
            text += quoted(dateText(t.fieldByName(u"DATA"_s))) + u',' + quoted(t.fieldByName(u"DENTE"_s).asString())
                    + u',' + quoted(t.fieldByName(u"TRATAMENTO"_s).asString()) + CrLf;
    } catch (...) {
        t.setFiltered(false);
        throw;
    }
    t.setFiltered(false);
    return text;
}

QString planFileText(data::DataModule& dm)
{
    engine::Table& t = dm.plans;
    QString text = u"ACCAO,DESCRICAO,NCE"_s + CrLf;
    // The loop walks the plans table from its first record and leaves the cursor at the end.
    for (t.first(); !t.eof(); t.next())
        text += quoted(t.fieldByName(u"ACCAO"_s).asString()) + u',' + quoted(t.fieldByName(u"DESCRICAO"_s).asString())
                + u',' + quoted(QString::number(t.fieldByName(u"NCE"_s).asInteger())) + CrLf;
    return text;
}

std::optional<QString> writeWindowsText(const QString& path, const QString& text)
{
    // The text is encoded as a whole before writing, so the bytes match Windows-1252 and the CR LF
    // already in the text is kept.
    QStringEncoder encoder("windows-1252");
    const QByteArray bytes = encoder.encode(text);
    // QSaveFile writes to a temporary file, and only commit() replaces the target. A failed write
    // leaves any existing file unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return u"Erro de escrita em «%1»: %2"_s.arg(QDir::toNativeSeparators(path), file.errorString());
    return std::nullopt;
}

std::optional<QString> exportPatientTexts(data::DataModule& dm, const QString& clinicalFile)
{
    if (auto error = writeWindowsText(clinicalFile, clinicalFileText(dm)))
        return error;
    // The seven treatment files and the plan file go in the clinical file's folder, whatever
    // folder is current.
    const QDir folder = QFileInfo(clinicalFile).absoluteDir();
    for (const TreatmentFile& file : TreatmentFiles)
        if (auto error =
                writeWindowsText(folder.filePath(QString::fromLatin1(file.name)), treatmentFileText(dm, file.view)))
            return error;
    return writeWindowsText(folder.filePath(u"Plano de Tratamento.TXT"_s), planFileText(dm));
}

} // namespace printout
