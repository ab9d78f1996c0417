// Log viewer: "&Fechar" and "&Actualizar" over a grid of the log table.
#include "data/views/LogViewer.h"

#include "controls/Colors.h"
#include "controls/DBGrid.h"
#include "controls/DataSource.h"
#include "data/AuditChain.h"
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/Dialogs.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace data {

LogViewer::LogViewer(DataModule& dataModule, QWidget* parent) : QWidget(parent, Qt::Window), m_data(dataModule)
{
    setObjectName(u"LogViewer"_s);
    // With WA_DeleteOnClose, "&Fechar" (connected to close) destroys the window, and its
    // connections and child widgets go with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Registo de Actividades nas principais Tabelas (LOG)"_s);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(this);
    auto* buttons = new QHBoxLayout(panel);
    m_closeButton = new QPushButton(u"&Fechar"_s, panel);
    m_closeButton->setObjectName(u"closeButton"_s);
    m_refreshButton = new QPushButton(u"&Actualizar"_s, panel);
    m_refreshButton->setObjectName(u"refreshButton"_s);
    buttons->addWidget(m_closeButton);
    buttons->addWidget(m_refreshButton);
    m_chainStatus = new QLabel(panel);
    m_chainStatus->setObjectName(u"chainStatus"_s);
    m_chainStatus->setWordWrap(true);
    // Stretch 1 gives the chain status label all the panel width the two buttons leave, so a long
    // summary wraps there.
    buttons->addWidget(m_chainStatus, 1);
    layout->addWidget(panel);

    m_logSource = new controls::DataSource(&m_data.auditLog, this);
    // Engine errors raised inside m_logSource->attempt (refresh and locate below) reach the user
    // as a message through the data module's dialogs.
    m_logSource->setErrorReporter([this](const QString& message) { m_data.dialogs().message(message); });
    m_logGrid = new controls::DBGrid(this);
    m_logGrid->setObjectName(u"logGrid"_s);
    m_logGrid->setDataSource(m_logSource);
    m_logGrid->setReadOnly(true);
    m_logGrid->setRowSelect(true);
    m_logGrid->setColumnLines(false);
    m_logGrid->setRowLines(true);
    struct Column {
        QString field, title;
        int width;
        Qt::Alignment alignment;
        int colour, titleColour;
    };
    // A colour of -1 leaves the grid's default; any other value goes through colorFromBgr (checked
    // in the loop below). Only "tabela" and "accao" set their own cell and title colours.
    const QList<Column> columns{{u"data"_s, u"data"_s, 17, Qt::AlignRight, -1, -1},
                                {u"app"_s, u"aplicação"_s, 9, Qt::AlignCenter, -1, -1},
                                {u"tabela"_s, u"tabela"_s, 12, Qt::AlignCenter, 16773847, 16765557},
                                {u"accao"_s, u"acção"_s, 15, Qt::AlignCenter, 11599832, 6619057},
                                {u"descr"_s, u"descrição"_s, 45, Qt::AlignLeft, -1, -1}};
    QList<controls::GridColumn> gridColumns;
    for (const Column& c : columns) {
        controls::GridColumn column;
        column.fieldName = c.field;
        column.title = c.title;
        column.titleAlignment = Qt::AlignCenter;
        column.width = c.width;
        column.alignment = c.alignment;
        if (c.colour >= 0)
            column.color = controls::colorFromBgr(c.colour);
        if (c.titleColour >= 0)
            column.titleColor = controls::colorFromBgr(c.titleColour);
        gridColumns.append(column);
    }
    m_logGrid->setColumns(gridColumns);
    layout->addWidget(m_logGrid, 1);
    m_chainProblems = new QListWidget(this);
    m_chainProblems->setObjectName(u"chainProblems"_s);
    m_chainProblems->setMaximumHeight(110);
    layout->addWidget(m_chainProblems);

    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    // itemActivated and itemClicked both lead to showEntry, so a click or an activation both move
    // the grid. When both fire, the same locate simply runs twice.
    connect(m_chainProblems, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showEntry(item->data(Qt::UserRole).toLongLong()); });
    connect(m_chainProblems, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showEntry(item->data(Qt::UserRole).toLongLong()); });

    resize(900, 480);
    // primaryScreen can be null with no screen attached; the window then keeps its default
    // position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Entries are written straight to the table (AuditChain.h): the grid reads it again as it opens.
    refresh();
}

void LogViewer::refresh()
{
    // The table is re-read only when the dataset is open, but checkChain runs either way, so the
    // chain status is always refreshed.
    if (m_data.auditLog.isActive())
        m_logSource->attempt([this] { m_data.auditLog.refresh(); });
    checkChain();
}

void LogViewer::checkChain()
{
    // Cleared first so that items from an earlier check never linger, including when the check
    // fails below.
    m_chainProblems->clear();
    LogChainCheck check;
    try {
        // When the check throws, the status shows the engine's message and the list is hidden; the
        // status keeps its last colour.
        check = checkLogChain(m_data.database());
    } catch (const engine::EngineError& error) {
        m_chainStatus->setText(u"Não foi possível verificar a cadeia do registo: "_s + error.message());
        m_chainProblems->hide();
        return;
    }
    m_chainStatus->setText(check.summary());
    QPalette palette = m_chainStatus->palette();
    // Dark green when the chain holds, red otherwise.
    palette.setColor(QPalette::WindowText, check.holds() ? QColor(0, 110, 0) : QColor(200, 0, 0));
    m_chainStatus->setPalette(palette);
    auto add = [this](qint64 id, const QString& text, const QColor& colour) {
        auto* item = new QListWidgetItem(u"Entrada %1: %2"_s.arg(id).arg(text), m_chainProblems);
        // The entry id is stored under UserRole; the connections in the constructor read it back
        // for showEntry.
        item->setData(Qt::UserRole, id);
        item->setForeground(colour);
    };
    // Breaks are all listed, in red, ahead of the unchained entries.
    for (const LogChainBreak& broken : std::as_const(check.breaks))
        add(broken.id, u"quebra na cadeia: "_s + broken.reason, QColor(200, 0, 0));
    // Entries written without the chain after it began (the sibling product, an older version); those
    // before it only count.
    constexpr int Listed = 500;
    int listed = 0;
    // Only unchained marks are listed, in grey, up to 500; breaks have no cap. For example, with
    // 700 unchained entries only the first 500 the iteration meets appear.
    for (auto it = check.marks.cbegin(); it != check.marks.cend() && listed < Listed; ++it)
        if (it.value() == LogEntryState::Unchained) {
            add(it.key(), u"escrita por um programa que não encadeia (não é uma quebra)"_s, QColor(90, 90, 90));
            ++listed;
        }
    // The list is shown only when it holds at least one break or unchained entry.
    m_chainProblems->setVisible(m_chainProblems->count() > 0);
}

void LogViewer::showEntry(qint64 id)
{
    // Locates by the "id" field; a failure goes to the error reporter set in the constructor
    // rather than escaping the slot.
    m_logSource->attempt([&] { m_data.auditLog.locate(u"id"_s, id); });
}

} // namespace data
