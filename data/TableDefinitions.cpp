// The declared tables of the system and the statements that create them.
#include "data/TableDefinitions.h"

#include "engine/EngineError.h"
#include "engine/TableInfo.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace data {

namespace {

// The edit mask shared by the three postal code fields: CPOSTAL of Klvid, CPOSTAL of MEDICO and
// CPE of EMPRESA.
const QString PostalCodeMask = u"####-###;0;_"_s;

// For example, chars(50) gives "char(50)". FieldDefinition::type reads that as String, and size
// reads it as 50.
QString chars(int size)
{
    return u"char(%1)"_s.arg(size);
}

// Builds one field; numbers are right-aligned unless told otherwise, as the engine's numeric fields are.
class Field {
public:
    // The default alignment comes from the sqlType through FieldDefinition::type, so sqlType has
    // to be set before it. smallint, integer and float fields start right-aligned; others keep the
    // attributes' own default.
    Field(const QString& name, const QString& sqlType)
    {
        m_field.name = name;
        m_field.sqlType = sqlType;
        if (engine::isNumericType(m_field.type()))
            m_field.attributes.alignment = Qt::AlignRight;
    }
    Field& label(const QString& text)
    {
        m_field.attributes.displayLabel = text;
        return *this;
    }
    Field& format(const QString& text)
    {
        m_field.attributes.displayFormat = text;
        return *this;
    }
    Field& mask(const QString& text)
    {
        m_field.attributes.editMask = text;
        return *this;
    }
    // Whichever alignment call comes last wins, overriding the numeric default the constructor
    // set.
    Field& centred()
    {
        m_field.attributes.alignment = Qt::AlignHCenter;
        return *this;
    }
    Field& right()
    {
        m_field.attributes.alignment = Qt::AlignRight;
        return *this;
    }
    Field& left()
    {
        m_field.attributes.alignment = Qt::AlignLeft;
        return *this;
    }
    Field& width(int characters)
    {
        m_field.attributes.displayWidth = characters;
        return *this;
    }
    Field& hidden()
    {
        m_field.attributes.visible = false;
        return *this;
    }
    Field& readOnly()
    {
        m_field.attributes.readOnly = true;
        return *this;
    }
    // Sets two flags. m_field.required makes createStatement add "not null", while
    // attributes.required is carried in the display attributes.
    Field& required()
    {
        m_field.required = true;
        m_field.attributes.required = true;
        return *this;
    }
    // This conversion lets a builder chain such as text(...).label(...) stand directly in a
    // QList<FieldDefinition> initialiser.
    operator FieldDefinition() const { return m_field; }

private:
    FieldDefinition m_field;
};

Field text(const QString& name, int size)
{
    return Field(name, chars(size));
}
Field int16(const QString& name)
{
    return Field(name, u"smallint"_s);
}
Field int32(const QString& name)
{
    return Field(name, u"integer"_s);
}
// Numbered by the engine, never edited.
Field autoinc(const QString& name)
{
    // The column is marked read-only in its attributes, so it is not edited.
    return Field(name, u"autoinc"_s).readOnly();
}
Field dateTime(const QString& name)
{
    return Field(name, u"timestamp"_s);
}
Field date(const QString& name)
{
    return Field(name, u"date"_s);
}
Field timeOfDay(const QString& name)
{
    return Field(name, u"time"_s);
}
Field floating(const QString& name)
{
    return Field(name, u"float"_s);
}
Field boolean(const QString& name)
{
    return Field(name, u"boolean"_s);
}
Field memo(const QString& name)
{
    return Field(name, u"memo"_s);
}
Field graphic(const QString& name)
{
    return Field(name, u"graphic"_s);
}

// A doctor's name looked up from a doctor number.
LookupDefinition doctorName(const QString& name, const QString& keyField, const QString& after)
{
    // The lookup reads NOME from MEDICO, where CODIGO equals keyField. declaredFieldNames lists it
    // right after the field named by after.
    LookupDefinition lookup{name, keyField, u"MEDICO"_s, u"CODIGO"_s, u"NOME"_s, 100, after, {}};
    lookup.attributes.readOnly = true;
    return lookup;
}

IndexDefinition indexOn(const QString& name, const QStringList& fields, bool unique = false)
{
    return IndexDefinition{name, fields, unique};
}

TableDefinition patients()
{
    TableDefinition t;
    t.name = u"Klvid"_s;
    t.fields = {
        autoinc(u"NF"_s).centred(),
        text(u"NOME"_s, 50).label(u"Nome"_s).required(),
        text(u"MORADA"_s, 50).label(u"Morada"_s),
        dateTime(u"DNASC"_s).label(u"Dt. Nasc."_s),
        text(u"NATUR"_s, 20).label(u"Naturalidade"_s),
        dateTime(u"D1CONS"_s).label(u"Dt. 1ª. Cons."_s),
        text(u"TELEF"_s, 12).label(u"Telefone"_s),
        text(u"PROF"_s, 20).label(u"Profissão"_s),
        text(u"ESTADO"_s, 12).label(u"Estado Civíl"_s),
        text(u"RECOMEND"_s, 50).label(u"Recomendado por..."_s),
        text(u"BENIFIC"_s, 15).label(u"Nº. Seg. Social"_s),
        text(u"MEDIC"_s, 50).label(u"Medicamentos"_s),
        text(u"NOMEMU"_s, 50).label(u"Médico Últ. Consulta"_s),
        text(u"OPERADOQ"_s, 50).label(u"Operações"_s),
        text(u"PA"_s, 10).label(u"Pressão Arterial"_s),
        text(u"ULTVD"_s, 15).label(u"Última ida ao Dent."_s),
        text(u"ULTVDM"_s, 50).label(u"Último Zuvazezo"_s),
        text(u"RXPN"_s, 50).label(u"Nº. RX"_s),
        text(u"MN"_s, 50).label(u"Moldes Nº."_s),
        text(u"PROTESE"_s, 24).label(u"Prótese"_s),
    };
    // Adds R1 to R16 with five characters each. R17 and R18 come later, after OUTROS, so the
    // declared order does not follow their numbering.
    for (int i = 1; i <= 16; ++i)
        t.fields.append(text(u"R%1"_s.arg(i), 5));
    t.fields += QList<FieldDefinition>{
        text(u"TRMED"_s, 5).label(u"Sob Tratamento ?"_s),
        text(u"OPERADO"_s, 5).label(u"Foi Operado ?"_s),
        text(u"COSPE"_s, 5).label(u"Cospe Sangue ?"_s),
        text(u"MEDO"_s, 5).label(u"Medo do Zuvazezo ?"_s),
        int16(u"IDADE"_s).label(u"Idade"_s),
        text(u"BENIF"_s, 10).label(u"Seg. Social"_s),
        text(u"APARELHOS"_s, 10).label(u"Aparelhos"_s),
        text(u"CPOSTAL"_s, 7).label(u"Cód. Postal"_s).mask(PostalCodeMask).centred(),
        text(u"CIDADE"_s, 20).label(u"Localidade"_s),
        text(u"SEXO"_s, 1).label(u"Sexo"_s),
        text(u"NCONTRIB"_s, 9).label(u"Nº. Contribuinte"_s),
        int16(u"NCONS"_s).label(u"Nº. Consultas"_s),
        int16(u"PERUTENTE"_s).label(u"% Comparticipação"_s),
        text(u"CENTROS"_s, 50).label(u"Centro Social"_s),
        text(u"NCENTROS"_s, 11).label(u"Nº. Centro Social"_s),
        int16(u"MEDICO"_s).label(u"Médico"_s),
        memo(u"OUTROS"_s).label(u"Observações"_s),
        text(u"R17"_s, 5),
        text(u"R18"_s, 5),
        text(u"movel"_s, 19),
    };
    // NF is an autoinc on its own, so createStatement adds no primary key clause for this table.
    t.primaryKey = {u"NF"_s};
    // One index on NOME gives both the name order and the quick search.
    t.indexes = {indexOn(u"KLVIDEX_NO"_s, {u"NOME"_s})};
    // MEDICO1 is listed after R18 in declaredFieldNames, which gives ..., R17, R18, MEDICO1,
    // movel.
    t.lookups = {doctorName(u"MEDICO1"_s, u"MEDICO"_s, u"R18"_s)};
    return t;
}

TableDefinition treatments()
{
    TableDefinition t;
    t.name = u"BDTR"_s;
    // RECEBIDO looks up EXAME's DESCRICAO by CODEXF. It is listed after DATAI, ahead of CODEXF
    // itself.
    LookupDefinition procedure{u"RECEBIDO"_s,  u"CODEXF"_s, u"EXAME"_s, u"CODIGO"_s,
                               u"DESCRICAO"_s, 100,         u"DATAI"_s, {}};
    procedure.attributes.readOnly = true;
    // NFTR is the only required field here, so it is the only column created "not null".
    t.fields = {
        int16(u"NFTR"_s).required(),
        dateTime(u"DATA"_s).format(u"dd-mm-yyyy"_s),
        text(u"DENTE"_s, 2),
        floating(u"honor"_s).format(u"€ ###,###,##0.00"_s),
        int16(u"CX"_s),
        int16(u"CY"_s),
        int32(u"CC"_s),
        int16(u"CR"_s),
        int16(u"CF"_s),
        text(u"TRATAMENTO"_s, 254),
        dateTime(u"DATAI"_s),
        text(u"CODEXF"_s, 6),
        dateTime(u"UDATAPAGA"_s).hidden(),
        // Doctor numbers are small; the upgrade adds this column as smallint too.
        int16(u"medico"_s),
        text(u"notast"_s, 254).label(u"Notas"_s),
    };
    // These three indexes are created as non-unique indexes.
    t.indexes = {
        indexOn(u"BDTR_NFTR"_s, {u"NFTR"_s}),
        indexOn(u"BDTR_NFTR_DENTE_DATA"_s, {u"NFTR"_s, u"DENTE"_s, u"DATA"_s}),
        // The production statistics read a date range by colour and canal count: covering, so that
        // their counts and sums never touch the rows themselves.
        indexOn(u"BDTR_DATA"_s, {u"DATA"_s, u"CC"_s, u"CR"_s, u"NFTR"_s, u"honor"_s}),
    };
    // Medico1 is listed right after the medico field it looks up from.
    t.lookups = {procedure, doctorName(u"Medico1"_s, u"medico"_s, u"medico"_s)};
    return t;
}

TableDefinition plans()
{
    TableDefinition t;
    t.name = u"KLVP"_s;
    t.fields = {
        int16(u"NFP"_s).required(),
        text(u"ACCAO"_s, 15),
        int16(u"NCE"_s),
        dateTime(u"DATAI"_s),
        text(u"DESCRICAO"_s, 254),
        int16(u"medico"_s),
        text(u"notasp"_s, 254).label(u"Notas"_s),
    };
    t.indexes = {indexOn(u"KLVP_NFP"_s, {u"NFP"_s})};
    t.lookups = {doctorName(u"Medico1"_s, u"medico"_s, u"medico"_s)};
    return t;
}

TableDefinition prostheses()
{
    TableDefinition t;
    t.name = u"PROTESE"_s;
    t.fields = {int16(u"NFPROT"_s)};
    // Adds 32 fields, quadrant first and tooth second: D11 to D18, then D21, and so on up to D48.
    for (int quadrant = 1; quadrant <= 4; ++quadrant)
        for (int tooth = 1; tooth <= 8; ++tooth)
            t.fields.append(text(u"D%1%2"_s.arg(quadrant).arg(tooth), 50));
    t.indexes = {indexOn(u"PROTESE_NFPROT"_s, {u"NFPROT"_s})};
    return t;
}

TableDefinition radiographs()
{
    TableDefinition t;
    t.name = u"RAIOX.DB"_s;
    t.fields = {
        int16(u"NFRX"_s),
        int16(u"NUMIMG"_s),
        graphic(u"IMAGEM"_s),
        memo(u"NOTAS"_s),
    };
    t.indexes = {indexOn(u"RAIOX_NFRX"_s, {u"NFRX"_s})};
    return t;
}

TableDefinition doctors()
{
    TableDefinition t;
    // The reference flag keeps this table out of createMissingTables. createReferenceTables and
    // createNewPractice do make it.
    t.reference = true;
    t.name = u"MEDICO"_s;
    t.fields = {
        autoinc(u"CODIGO"_s).label(u"Código"_s).centred(),
        text(u"NOME"_s, 50).label(u"Nome"_s),
        text(u"MORADA"_s, 50).label(u"Morada"_s),
        text(u"CPOSTAL"_s, 7).label(u"Cód. Postal"_s).mask(PostalCodeMask).centred(),
        text(u"CIDADE"_s, 25).label(u"Localidade"_s),
        text(u"SIGLA"_s, 6).label(u"Sigla"_s),
        dateTime(u"DNASC"_s).label(u"Dt. Nasc."_s),
        text(u"CONTRIB"_s, 9).label(u"Nº. Contribuinte"_s),
        text(u"TELEFONE1"_s, 15).label(u"Telefone 1"_s),
        text(u"TELEFONE2"_s, 15).label(u"Telefone 2"_s),
        text(u"TELEFONE3"_s, 15).label(u"Telefone 3"_s),
        memo(u"NOTAS"_s).label(u"Notas"_s),
        int16(u"DURACAO"_s).label(u"Duração"_s),
        text(u"ESPECIALIDADE"_s, 50).label(u"Especialidade"_s),
        text(u"PASSWRD"_s, 6).label(u"Password"_s),
        boolean(u"ACTIVO"_s).label(u"Activo"_s).centred(),
    };
    t.primaryKey = {u"CODIGO"_s};
    return t;
}

TableDefinition procedures()
{
    TableDefinition t;
    t.reference = true;
    t.name = u"EXAME"_s;
    t.fields = {
        text(u"CODIGO"_s, 6).label(u"Código"_s),
        text(u"DESCRICAO"_s, 100).label(u"Descrição"_s),
    };
    // The key of the procedure codes: one description per code.
    t.indexes = {indexOn(u"EXAME_CODIGO"_s, {u"CODIGO"_s}, true)};
    return t;
}

// Health systems: kept by the sibling product; the system reads CODIGO and SIGLA only.
TableDefinition healthSystems()
{
    TableDefinition t;
    t.reference = true;
    t.name = u"CONVENCAO"_s;
    t.fields = {
        autoinc(u"CODIGO"_s).label(u"Código"_s).centred(),
        text(u"SIGLA"_s, 10).label(u"Sigla"_s), // what BENIF of Klvid holds
        text(u"NOME"_s, 50).label(u"Nome"_s),
    };
    t.primaryKey = {u"CODIGO"_s};
    return t;
}

TableDefinition materials()
{
    TableDefinition t;
    t.name = u"MATERAIS"_s;
    t.fields = {
        text(u"REF"_s, 20),        text(u"NOME"_s, 50),    text(u"DESCRICAO"_s, 254), int16(u"CUSTO"_s),
        text(u"CUSTO_UNID"_s, 20), int16(u"QME"_s),        text(u"QME_UNID"_s, 20),   int16(u"CONS"_s),
        text(u"CONS_UNID"_s, 20),  text(u"EXAMES"_s, 100), int16(u"NUMMAT"_s),
    };
    // Not unique: a material may be entered before its reference is known.
    t.indexes = {indexOn(u"MATERAIS_REF"_s, {u"REF"_s})};
    return t;
}

TableDefinition clinic()
{
    TableDefinition t;
    t.name = u"EMPRESA"_s;
    t.fields = {
        int16(u"MAXPAC"_s),      text(u"NOMEE"_s, 60),
        text(u"DESCR1E"_s, 60),  text(u"DESCR2E"_s, 60),
        text(u"TELEFAXE"_s, 50), text(u"CPE"_s, 7).label(u"C. Postal"_s).mask(PostalCodeMask).centred(),
        text(u"LOCALE"_s, 20),   text(u"CSE"_s, 15),
        text(u"DESCR3E"_s, 60),  text(u"CONTRIBE"_s, 9),
        text(u"LOGOTE"_s, 254),  int32(u"MAXFACTURA"_s),
        int32(u"MAXVD"_s),       int32(u"MAXRECIBO"_s),
        int32(u"MAXDINT"_s),     text(u"MORADAE"_s, 50),
        text(u"SERIE"_s, 1),     int16(u"NVIAS"_s),
        int16(u"LARGP"_s),       int16(u"ALTP"_s),
    };
    return t;
}

// The same columns as the task manager's own creation statement.
TableDefinition tasks()
{
    TableDefinition t;
    t.name = u"Tarefa.DB"_s;
    t.fields = {
        int32(u"Medico"_s),
        date(u"Dia"_s),
        timeOfDay(u"Hora"_s).format(u"hh:mm"_s),
        text(u"Assunto"_s, 254),
        Field(u"Texto"_s, u"blob(240, 1)"_s),
        text(u"Estado"_s, 100),
        boolean(u"Aviso"_s),
        text(u"Temp1"_s, 100),
        text(u"Temp2"_s, 100),
        int32(u"Temp3"_s),
        int32(u"Temp4"_s),
        date(u"Temp5"_s),
        boolean(u"Temp6"_s),
    };
    // Three fields, none of them autoinc, so createStatement appends "primary key (Medico, Dia,
    // Hora)".
    t.primaryKey = {u"Medico"_s, u"Dia"_s, u"Hora"_s};
    return t;
}

// Window positions: the columns of "create table posicao (...)"; no key, one row per window kept by the writer.
TableDefinition windowPositions()
{
    TableDefinition t;
    t.name = u"posicao.DB"_s;
    // With no key and no indexes, the create statement is the column list alone, and
    // indexStatements is empty.
    t.fields = {int32(u"form"_s), int32(u"t"_s), int32(u"l"_s), int32(u"h"_s), int32(u"w"_s)};
    return t;
}

TableDefinition auditLog()
{
    TableDefinition t;
    t.name = u"logs.db"_s;
    t.fields = {
        autoinc(u"id"_s),
        dateTime(u"data"_s).right().width(17),
        text(u"app"_s, 50).label(u"aplicação"_s).centred().width(9),
        text(u"tabela"_s, 50).centred().width(12),
        text(u"accao"_s, 50).label(u"acção"_s).centred().width(15),
        text(u"descr"_s, 254).label(u"descrição"_s).width(45),
        text(u"hash"_s, 64),   // the hash chain (AuditChain.h); the sibling product does not read it
        text(u"marca"_s, 100), // what a deleted treatment row drew (DeletedMarks.h); nor this
    };
    t.primaryKey = {u"id"_s};
    // A single-column index on marca, so addDeletedMarkColumn finds it and adds nothing to a log
    // table created here.
    t.indexes = {indexOn(u"LOGS_MARCA"_s, {u"marca"_s})};
    return t;
}

// Field, lookup and table names are all compared through this function, ignoring case.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

engine::FieldType FieldDefinition::type() const
{
    using engine::FieldType;
    // Matches "blob(size, subtype)" and captures only the subtype. The size is read in size().
    static const QRegularExpression blob(u"^blob\\s*\\(\\s*\\d+\\s*,\\s*(\\d+)\\s*\\)$"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    // The checks run in order. Any type starting with "char" is a String; next comes blob with
    // both numbers; after that, exact words only. Anything else, such as "blob(240)" with one
    // number, gives Unknown.
    const QString t = sqlType.trimmed().toLower();
    if (t.startsWith(u"char"_s))
        return FieldType::String;
    if (const auto match = blob.match(t); match.hasMatch()) {
        const int subtype = match.captured(1).toInt();
        // Subtype 1 gives Memo and 5 gives Graphic; any other number gives Blob. For example,
        // "blob(240, 1)" is a Memo.
        return subtype == 1 ? FieldType::Memo : subtype == 5 ? FieldType::Graphic : FieldType::Blob;
    }
    if (t == u"smallint"_s)
        return FieldType::SmallInt;
    if (t == u"integer"_s)
        return FieldType::Integer;
    if (t == u"autoinc"_s)
        return FieldType::AutoInc;
    if (t == u"float"_s)
        return FieldType::Float;
    if (t == u"timestamp"_s)
        return FieldType::DateTime;
    if (t == u"date"_s)
        return FieldType::Date;
    if (t == u"time"_s)
        return FieldType::Time;
    if (t == u"boolean"_s)
        return FieldType::Boolean;
    if (t == u"memo"_s)
        return FieldType::Memo;
    if (t == u"graphic"_s)
        return FieldType::Graphic;
    if (t == u"blob"_s)
        return FieldType::Blob;
    return FieldType::Unknown;
}

int FieldDefinition::size() const
{
    // The size is the first number after char or blob. "char(50)" gives 50, "blob(240, 1)" gives
    // 240, and "smallint" gives 0.
    static const QRegularExpression sized(u"^(char|blob)\\s*\\(\\s*(\\d+)"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    const auto match = sized.match(sqlType.trimmed());
    return match.hasMatch() ? match.captured(2).toInt() : 0;
}

QString TableDefinition::storedName() const
{
    return engine::storedTableName(name);
}

QString TableDefinition::sqlName() const
{
    // A name with a dot, such as "logs.db", is quoted as "\"logs.db\""; other names are used as
    // they are.
    return name.contains(u'.') ? u'"' + name + u'"' : name;
}

QString TableDefinition::createStatement() const
{
    QStringList columns;
    // Each column is written as name, type and, for a required field, " not null", in declaration
    // order.
    for (const FieldDefinition& f : fields)
        columns.append(f.name + u' ' + f.sqlType + (f.required ? u" not null"_s : QString()));
    // An autoinc column is the row key by itself.
    const FieldDefinition* single = primaryKey.size() == 1 ? field(primaryKey.first()) : nullptr;
    // The key field is found ignoring case. A key naming no declared field leaves single null, so
    // the key clause is still appended.
    const bool keyIsAutoinc = single && single->type() == engine::FieldType::AutoInc;
    // Klvid (key NF, autoinc) gets no clause. Tarefa.DB gets "primary key (Medico, Dia, Hora)",
    // and a table with no key gets none.
    if (!primaryKey.isEmpty() && !keyIsAutoinc)
        columns.append(u"primary key ("_s + primaryKey.join(u", "_s) + u')');
    return u"create table "_s + sqlName() + u" ("_s + columns.join(u", "_s) + u')';
}

QStringList TableDefinition::indexStatements() const
{
    QStringList statements;
    // Index statements name the table by storedName(), unlike the quoted sqlName() that
    // createStatement uses. They are returned in declaration order, for the caller to run after
    // the create.
    for (const IndexDefinition& index : indexes)
        statements.append((index.unique ? u"create unique index "_s : u"create index "_s) + index.name + u" on "_s
                          + storedName() + u" ("_s + index.fields.join(u", "_s) + u')');
    return statements;
}

const FieldDefinition* TableDefinition::field(const QString& fieldName) const
{
    // Returns the first match in declaration order, or null when no field has that name.
    for (const FieldDefinition& f : fields)
        if (sameName(f.name, fieldName))
            return &f;
    return nullptr;
}

const LookupDefinition* TableDefinition::lookup(const QString& fieldName) const
{
    for (const LookupDefinition& l : lookups)
        if (sameName(l.name, fieldName))
            return &l;
    return nullptr;
}

QStringList TableDefinition::declaredFieldNames() const
{
    QStringList names;
    // Each lookup name follows the field its after names. A lookup whose after matches no field is
    // never listed. For example, BDTR gives ..., DATAI, RECEBIDO, CODEXF, ..., medico, Medico1,
    // notast.
    for (const FieldDefinition& f : fields) {
        names.append(f.name);
        for (const LookupDefinition& l : lookups)
            if (sameName(l.after, f.name))
                names.append(l.name);
    }
    return names;
}

const QList<TableDefinition>& systemTables()
{
    // Built once, on the first call, and never changed. That is why the pointers handed out by
    // createMissing, findTableDefinition and the field lookups stay valid. This order is also the
    // order in which createMissing creates the tables.
    static const QList<TableDefinition> tables = {
        patients(),      treatments(), plans(),  prostheses(), radiographs(),     doctors(),  procedures(),
        healthSystems(), materials(),  clinic(), tasks(),      windowPositions(), auditLog(),
    };
    return tables;
}

const TableDefinition* findTableDefinition(const QString& name)
{
    // Both names go through storedTableName and are compared ignoring case, so "LOGS.DB" finds the
    // definition of "logs.db".
    const QString stored = engine::storedTableName(name);
    for (const TableDefinition& table : systemTables())
        if (sameName(table.storedName(), stored))
            return &table;
    return nullptr;
}

const TableDefinition& tableDefinition(const QString& name)
{
    if (const TableDefinition* table = findTableDefinition(name))
        return *table;
    // Unlike findTableDefinition, an unknown name throws an EngineError instead of returning null.
    throw engine::EngineError(u"Tabela desconhecida: %1"_s.arg(name));
}

} // namespace data
