// The advanced search window: part-of-name search with its match list and "Próximo", and file-number search.
#include "search/AdvancedSearch.h"

#include "controls/Colors.h"
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/Dialogs.h"
#include "search/QuickSearch.h"
#include "search/UpperCaseEdit.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace search {

namespace {

const QString MessageTitle = u"Mensagem de Aviso..."_s;

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void paint(QLineEdit* field, quint32 background)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, controls::colorFromBgr(background));
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
}

} // namespace

AdvancedSearch::AdvancedSearch(data::DataModule& data, std::function<void()> refreshCurrentPatient, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_data(data)
    , m_refreshCurrentPatient(std::move(refreshCurrentPatient))
    , m_matches(MaxMatches + 1, 0)
{
    setObjectName(u"Pesquisa"_s);
    setWindowTitle(u"Pesquisa de Paciente (n.º de ficha ou parte do nome)"_s);
    setToolTip(u"Enter para Pesquisar, Esc para Saír"_s);
    setStatusTip(toolTip());
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, controls::colorFromBgr(16767152));
    setPalette(background);
    resize(460, 110);

    Edit1 = new UpperCaseEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setToolTip(u"Qualquer parte do Apelido/Nome"_s);
    Edit1->setStatusTip(Edit1->toolTip());
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(u"Edit2"_s);
    Edit2->setToolTip(u"Pesquisa por Nº. de Ficha"_s);
    Edit2->setStatusTip(Edit2->toolTip());
    Edit2->setMaximumWidth(110);
    Label1 = new QLabel(u"Parte do Nome"_s, this);
    Label1->setBuddy(Edit1);
    Label2 = new QLabel(u"Nº de Ficha"_s, this);
    Label2->setBuddy(Edit2);
    BitBtn3 = new QPushButton(style()->standardIcon(QStyle::SP_ArrowRight), u"Próximo"_s, this);
    BitBtn3->setObjectName(u"BitBtn3"_s);
    BitBtn3->setToolTip(u"Continuar a procurar"_s);
    BitBtn3->setStatusTip(BitBtn3->toolTip());
    BitBtn3->setAutoDefault(false);
    BitBtn3->setEnabled(false);
    for (QLineEdit* field : {static_cast<QLineEdit*>(Edit1), Edit2})
        paint(field, 16777215);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(Label2, 0, 1);
    layout->addWidget(Edit1, 1, 0);
    layout->addWidget(Edit2, 1, 1);
    layout->addWidget(BitBtn3, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(2, 1);

    connect(BitBtn3, &QPushButton::clicked, this, &AdvancedSearch::BitBtn3Click);
    for (QWidget* widget : std::initializer_list<QWidget*>{Edit1, Edit2, BitBtn3})
        widget->installEventFilter(this);

    // FormCreate: the stored position and size of window 33.
    if (const std::optional<data::WindowPosition> position = data.readWindowPosition(WindowId)) {
        move(position->left, position->top);
        resize(position->width, position->height);
    }
}

AdvancedSearch::~AdvancedSearch() = default;

void AdvancedSearch::notFound(const QString& text)
{
    platform::Dialogs& dialogs = m_data.dialogs();
    const QString title = dialogs.applicationTitle();
    const auto restore = qScopeGuard([&] { dialogs.setApplicationTitle(title); });
    dialogs.setApplicationTitle(MessageTitle);
    dialogs.message(text);
}

void AdvancedSearch::clearMatches()
{
    m_cursor = 0;
    m_matches[0] = 0;
}

void AdvancedSearch::PesquisaJa()
{
    const QString text = Edit1->text();
    m_cursor = 0;
    QList<QVariantList> rows;
    // The patients whose name holds the text as a run of characters, case included, in file-number
    // order, at most 5,000 of them. Filtering in the statement keeps the search fast on large tables.
    const bool read = text.isEmpty() || m_data.attempt([&] {
        engine::Connection& database = m_data.database();
        const engine::Backend& backend = database.backend();
        const engine::BoundSql holds = backend.contains(backend.quoteIdentifier(u"NOME"_s), text);
        engine::BackendStatement& statement = database.prepared(
            engine::plainSql(u"SELECT "_s + backend.quoteIdentifier(u"NF"_s) + u" FROM "_s + backend.quoteIdentifier(u"KLVID"_s)
                             + u" WHERE "_s)
            + holds
            + engine::plainSql(u" ORDER BY "_s + backend.quoteIdentifier(u"NF"_s) + backend.limitClause(MaxMatches)));
        while (statement.next())
            rows.append({statement.value(0)});
    });
    if (!read)
        return;
    for (const QVariantList& row : std::as_const(rows))
        if (const qint64 number = row.value(0).toLongLong(); number != 0)
            m_matches[m_cursor++] = number;
    m_matches[m_cursor] = 0;
    if (m_cursor >= 2)
        BitBtn3->setEnabled(true);
    m_cursor = 0;

    if (m_matches[0] != 0) {
        engine::Table& patients = m_data.patients;
        m_data.attempt([&] {
            if (patients.indexFieldNames() != u"NF" || !patients.indexName().isEmpty())
                patients.setIndexFieldNames(u"NF"_s);
            patients.locate(u"NF"_s, m_matches[0]);
        });
        return;
    }
    notFound(u"Paciente Não Encontrado !"_s);
    if (m_data.patients.isActive() && m_data.patients.isEmpty())
        BitBtn3->setEnabled(false);
}

void AdvancedSearch::BitBtn3Click()
{
    if (m_matches[m_cursor] != 0)
        ++m_cursor;
    const qint64 number = m_matches[m_cursor];
    if (number != 0)
        m_data.attempt([&] { m_data.patients.locate(u"NF"_s, number); });
    if (number == 0 || m_matches[m_cursor + 1] == 0)
        BitBtn3->setEnabled(false);
    if (m_refreshCurrentPatient)
        m_refreshCurrentPatient();
}

void AdvancedSearch::PesquisaExacta()
{
    Edit1->clear();
    BitBtn3->setEnabled(false);
    engine::Table& patients = m_data.patients;
    const QString orderFields = patients.indexFieldNames();
    const QString orderIndex = patients.indexName();
    bool found = false;
    const bool searched = m_data.attempt([&] {
        patients.setIndexFieldNames(u"NF"_s);
        // Text that is not a whole number is refused by the field with its invalid-value error.
        found = patients.findKey({Edit2->text().trimmed()});
    });
    if (searched && !found) {
        notFound(u"PACIENTE NÃO ENCONTRADO !"_s);
        BitBtn3->setEnabled(false);
    }
    // The order comes back, on the same row, whether or not the number was found or accepted.
    m_data.attempt([&] {
        if (!orderIndex.isEmpty())
            patients.setIndexName(orderIndex);
        else
            patients.setIndexFieldNames(orderFields);
    });
}

void AdvancedSearch::FormHide()
{
    BitBtn3->setEnabled(false);
    Edit1->clear();
    Edit2->clear();
    if (m_quick)
        m_quick->hide();
}

void AdvancedSearch::Edit1Enter(QLineEdit* field)
{
    paint(field, 65535);
}

void AdvancedSearch::Edit1Exit(QLineEdit* field)
{
    paint(field, 16777215);
    Edit2->clear();
}

void AdvancedSearch::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

bool AdvancedSearch::eventFilter(QObject* watched, QEvent* event)
{
    const bool field = watched == Edit1 || watched == Edit2;
    if (field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // A message box or another window taking the focus for a while is not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (event->type() == QEvent::FocusIn)
            Edit1Enter(static_cast<QLineEdit*>(watched));
        else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Edit1Exit(static_cast<QLineEdit*>(watched));
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == Edit1) {
        // Any key typed here empties the match list.
        if (!key->text().isEmpty())
            clearMatches();
        if (key->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
        if (isEnter(key->key())) {
            if (!Edit1->text().isEmpty()) {
                PesquisaJa();
                if (m_refreshCurrentPatient)
                    m_refreshCurrentPatient();
            } else {
                Edit2->setFocus(Qt::TabFocusReason);
            }
            return true;
        }
    } else if (watched == Edit2) {
        if (key->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
        if (isEnter(key->key())) {
            PesquisaExacta();
            return true;
        }
    } else if (watched == BitBtn3 && key->key() == Qt::Key_Escape) {
        hide();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace search
