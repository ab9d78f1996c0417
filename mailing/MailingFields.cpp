// The 37 labels of the mailing export and the patient fields they stand for.
#include "mailing/MailingFields.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace mailing {

const QList<MailingField>& mailingFields()
{
    // Built once on first call and shared after; this order is the order of the available list.
    static const QList<MailingField> fields{
        {u"Ficha"_s, u"NF"_s},
        {u"Nome"_s, u"NOME"_s},
        {u"Morada"_s, u"MORADA"_s},
        {u"Cód. Postal"_s, u"CPOSTAL"_s},
        {u"Localidade"_s, u"CIDADE"_s},
        {u"Dt. Nasc."_s, u"DNASC"_s},
        {u"Sexo"_s, u"SEXO"_s},
        {u"Naturalidade"_s, u"NATUR"_s},
        {u"Profissão"_s, u"PROF"_s},
        {u"Estado Civíl"_s, u"ESTADO"_s},
        {u"Telefone"_s, u"TELEF"_s},
        {u"Nº. Contribuinte"_s, u"NCONTRIB"_s},
        {u"Centro Social"_s, u"CENTROS"_s},
        {u"Nº. Centro Social"_s, u"NCENTROS"_s},
        {u"Seg. Social"_s, u"BENIF"_s},
        {u"Nº. Seg. Social"_s, u"BENIFIC"_s},
        {u"% Comparticipação"_s, u"PERUTENTE"_s},
        {u"Dt. 1ª. Cons."_s, u"D1CONS"_s},
        {u"Idade"_s, u"IDADE"_s},
        {u"Nº. Consultas"_s, u"NCONS"_s},
        {u"Médico"_s, u"MEDICO"_s},
        {u"Recomendado por..."_s, u"RECOMEND"_s},
        {u"Medicamentos"_s, u"MEDIC"_s},
        {u"Médico Últ. Consulta"_s, u"NOMEMU"_s},
        {u"Operações"_s, u"OPERADOQ"_s},
        {u"Pressão Arterial"_s, u"PA"_s},
        {u"Nº. RX"_s, u"RXPN"_s},
        {u"Moldes Nº."_s, u"MN"_s},
        {u"Prótese"_s, u"PROTESE"_s},
        {u"Aparelhos"_s, u"APARELHOS"_s},
        {u"Sob Tratamento ?"_s, u"TRMED"_s},
        {u"Foi Operado ?"_s, u"OPERADO"_s},
        {u"Cospe Sangue ?"_s, u"COSPE"_s},
        {u"Medo do Zuvazezo ?"_s, u"MEDO"_s},
        {u"Última ida ao Dent."_s, u"ULTVD"_s},
        {u"Último Zuvazezo"_s, u"ULTVDM"_s},
        {u"Observações"_s, u"OUTROS"_s},
    };
    return fields;
}

// The 37 labels in table order, without their fields.
QStringList mailingLabels()
{
    QStringList labels;
    for (const MailingField& field : mailingFields())
        labels.append(field.label);
    return labels;
}

QString mailingFieldOf(const QString& label)
{
    // A linear search where the first matching label wins, so labels must stay distinct for each
    // one to reach its own field.
    for (const MailingField& field : mailingFields())
        if (field.label == label)
            return field.field;
    // An unknown label gives an empty field name.
    return {};
}

} // namespace mailing
