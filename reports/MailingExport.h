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

namespace reports {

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

    // Handlers.
    void IncludeBtnClick();
    void IncAllBtnClick();
    void ExcludeBtnClick();
    void ExcAllBtnClick();
    void Button1Click();
    void OKBtnClick();
    void CancelBtnClick();

    // Moves the selected entries of one list to the end of the other, visiting them from the last.
    static void MoveSelected(QListWidget* from, QListWidget* to);
    // ">" and ">>" usable when entries are available, "<" and "<<" when entries are chosen.
    void SetButtons();
    // Focus to the list, and the entry at index selected (the first for -1, the last past the end).
    void SetItem(QListWidget* list, int index);
    static int GetFirstSelection(const QListWidget* list);

    engine::Table TableMail;
    QListWidget* Origem = nullptr;   // "Campos disponíveis:"
    QListWidget* Destino = nullptr;  // "Campos selecionados..."
    QPushButton* IncludeBtn = nullptr;
    QPushButton* IncAllBtn = nullptr;
    QPushButton* ExcludeBtn = nullptr;
    QPushButton* ExAllBtn = nullptr;
    QPushButton* Button1 = nullptr;  // "Em que... >>"
    QPushButton* OKBtn = nullptr;    // "Criar..."
    QPushButton* CancelBtn = nullptr;
    QTableWidget* Grelha = nullptr;  // conditions: row n for the n-th chosen entry
    QPlainTextEdit* Memo1 = nullptr; // the examples

private:
    void buildWidgets();
    void setWide(bool wide);
    void followGridScroll(int firstRow);
    void followListScroll();
    // Writes the file; false when it stopped on an error, which has been shown.
    bool exportTo(const QString& path);
    bool setConditions();

    data::DataModule& m_data;
};

} // namespace reports
