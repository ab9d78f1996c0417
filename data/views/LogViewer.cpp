// Log viewer: "&Fechar" and "&Actualizar" over a grid of the log table.
#include "data/views/LogViewer.h"

#include "controls/Colors.h"
#include "controls/DBGrid.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/Dialogs.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace data {

LogViewer::LogViewer(DataModule& dataModule, QWidget* parent) : QWidget(parent, Qt::Window), m_data(dataModule)
{
    setObjectName(u"LogViewer"_s);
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
    buttons->addStretch(1);
    layout->addWidget(panel);

    m_logSource = new controls::DataSource(&m_data.auditLog, this);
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

    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { refresh(); });

    resize(900, 480);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void LogViewer::refresh()
{
    m_logSource->attempt([this] { m_data.auditLog.refresh(); });
}

} // namespace data
