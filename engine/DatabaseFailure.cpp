// The Portuguese messages of the kinds of database failure, and the table a statement names.
#include "engine/DatabaseFailure.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace engine {

QString statementTable(const QString& sql)
{
    // The first match anywhere in the text wins, case-insensitively: after from, into, update,
    // table or join, past an optional "if [not] exists" and quote, an identifier with an optional
    // dotted suffix of letters. CREATE TABLE IF NOT EXISTS "Clientes" (id) gives Clientes; select
    // * from a.b gives a.b.
    static const QRegularExpression named(
        u"\\b(?:from|into|update|table|join)\\s+(?:if\\s+(?:not\\s+)?exists\\s+)?\"?([A-Za-z_][A-Za-z0-9_]*(?:\\.[A-Za-z]+)?)\"?"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = named.match(sql);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString failureDetails(const QString& databaseText, const QString& sql)
{
    // With no statement the details are the database's text alone; otherwise the statement follows
    // on a second line.
    return sql.isEmpty() ? databaseText : u"%1\nInstrução: %2"_s.arg(databaseText, sql);
}

EngineError databaseFailure(ErrorKind kind, const QString& databaseText, const QString& sql, const QString& table,
                            const QString& field)
{
    // The statement's spelling of the table, where the server folded it to small letters.
    const QString written = statementTable(sql);
    // The given table wins only when it names another table than the statement does: table
    // "clientes" with "... FROM Clientes" gives Clientes; with no statement, written is empty and
    // the given table is used.
    const QString named = table.isEmpty() || table.compare(written, Qt::CaseInsensitive) == 0 ? written : table;
    // Each fragment is empty when its name is unknown, so the message reads on without it.
    const QString inTable = named.isEmpty() ? QString() : u" na tabela «%1»"_s.arg(named);
    const QString inField = field.isEmpty() ? QString() : u" no campo «%1»"_s.arg(field);
    QString message;
    switch (kind) {
    // With no table named the message falls back to a general sentence about a missing table.
    case ErrorKind::MissingTable:
        message =
            (named.isEmpty() ? u"Falta nesta base de dados uma tabela de que esta função precisa"_s
                             : u"A tabela «%1» não existe nesta base de dados"_s.arg(named))
            + u"; nada foi alterado.\nAs tabelas da agenda e da facturação são do NCM: sem ele, essas funções "
              u"não têm dados. As tabelas do KLV são criadas quando o programa começa: feche-o e abra-o de novo."_s;
        break;
    case ErrorKind::MissingColumn:
        message = u"Falta o campo «%1»%2: a tabela foi feita por outro programa ou por outra versão; nada foi "
                  u"alterado.\nFeche o programa e abra-o de novo para pôr a base de dados em dia; se o aviso voltar, "
                  u"chame o suporte técnico com o texto dos Detalhes."_s.arg(field.isEmpty() ? u"?"_s : field, inTable);
        break;
    case ErrorKind::Constraint:
        message = u"O registo não foi gravado: a base de dados não aceita o valor dado%1%2 (um valor em falta ou "
                  u"repetido).\nVerifique os campos obrigatórios e os que não podem repetir-se, e grave de novo."_s.arg(
                      inField, inTable);
        break;
    case ErrorKind::ReadOnly:
        message = u"A base de dados só pode ser lida neste posto de trabalho; nada foi gravado.\n"
                  u"Verifique se este utilizador pode escrever na base de dados e grave de novo."_s;
        break;
    case ErrorKind::DiskFull:
        message = u"O disco da base de dados está cheio; nada foi gravado.\n"
                  u"Liberte espaço nesse disco (ou peça-o ao administrador do servidor) e grave de novo."_s;
        break;
    case ErrorKind::Busy:
        message = u"Outro posto de trabalho está a ocupar a base de dados; nada foi gravado.\n"
                  u"Tente de novo dentro de momentos."_s;
        break;
    case ErrorKind::ConnectionLost:
        message = u"A base de dados deixou de estar acessível; a operação não foi concluída.\n"
                  u"Verifique a ligação à rede ou à pasta partilhada e tente de novo."_s;
        break;
    case ErrorKind::TextRefused:
        message = u"A base de dados recusou um texto%1%2: tem um carácter que ela não guarda (por exemplo um "
                  u"carácter nulo, colado de outro programa); nada foi gravado.\n"
                  u"Apague esse texto, escreva-o de novo e grave."_s.arg(inField, inTable);
        break;
    case ErrorKind::Other:
        message = u"A base de dados recusou esta operação%1; nada foi alterado.\n"
                  u"Se o aviso voltar, chame o suporte técnico com o texto dos Detalhes."_s.arg(inTable);
        break;
    }
    // The kind travels with the error, so callers such as Connection::trackChanges can tell
    // failures apart.
    return EngineError(message, kind, failureDetails(databaseText, sql));
}

} // namespace engine
