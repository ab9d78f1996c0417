// The mailing export window MailingExport "Dados para o Ficheiro de Exportação".
#pragma once

#include "engine/Table.h"

#include <QWidget>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace data {
class DataModule;
}

namespace mailing {

class MailingExport : public QWidget {
    Q_OBJECT
public:
    static constexpr int narrowWidth = 352;
    static constexpr int wideWidth = 594;

    // Each opening makes a new window, destroyed when it closes; it reads the patients through a view
    // of its own, in name order.
    explicit MailingExport(data::DataModule& data, QWidget* parent = nullptr);
    ~MailingExport() override;

    bool isWide() const { return width() >= wideWidth; }

    // The window's commands.
    void includeSelected();  // ">"
    void includeAll();       // ">>"
    void excludeSelected();  // "<"
    void excludeAll();       // "<<"
    void toggleConditions(); // "Em que... >>": wide with the conditions, or narrow again
    void createFile();       // "Criar..."
    void cancel();

private:
    // Moves the selected entries of one list to the end of the other, visiting them from the last.
    static void moveSelected(QListWidget* from, QListWidget* to);
    // ">" and ">>" usable when entries are available, "<" and "<<" when entries are chosen.
    void updateMoveButtons();
    // Focus to the list, and the entry at index selected (the first for -1, the last past the end).
    void selectEntry(QListWidget* list, int index);
    static int firstSelectedRow(const QListWidget* list);

    void buildWidgets();
    void setWide(bool wide);
    void followGridScroll(int firstRow);
    void followListScroll();
    // Writes the file; false when it stopped on an error, which has been shown.
    bool exportTo(const QString& path);
    bool setConditions();

    engine::Table mailingPatients;              // every patient, in name order
    QListWidget* availableFieldsList = nullptr; // "Campos disponíveis:"
    QListWidget* chosenFieldsList = nullptr;    // "Campos selecionados..."
    QPushButton* includeButton = nullptr;
    QPushButton* includeAllButton = nullptr;
    QPushButton* excludeButton = nullptr;
    QPushButton* excludeAllButton = nullptr;
    QPushButton* conditionsButton = nullptr;
    QPushButton* createButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QTableWidget* conditionsGrid = nullptr; // row n for the n-th chosen entry
    QPlainTextEdit* examplesText = nullptr;

    data::DataModule& m_data;
};

} // namespace mailing
