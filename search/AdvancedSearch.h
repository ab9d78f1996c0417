// The advanced search window AdvancedSearch: patients whose name contains a text, stepped through; or a file number.
#pragma once

#include <QPointer>
#include <QVector>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace data {
class DataModule;
}

namespace search {

class QuickSearch;
class UpperCaseEdit;

class AdvancedSearch : public QWidget {
    Q_OBJECT
public:
    static constexpr int WindowId = 33;
    // The match list holds this many file numbers, then the 0 that ends it.
    static constexpr int MaxMatches = 5000;

    // refreshCurrentPatient is the main window's refreshCurrentPatient.
    AdvancedSearch(data::DataModule& data, std::function<void()> refreshCurrentPatient, QWidget* parent = nullptr);
    ~AdvancedSearch() override;

    // The quick search window, hidden whenever this one hides.
    void setQuickSearch(QuickSearch* quick) { m_quick = quick; }

    // The match list: file numbers from the first slot on, ended by 0; and the cursor into it.
    const QVector<qint64>& matches() const { return m_matches; }
    int cursor() const { return m_cursor; }

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Search by part of the name (the text of the name box): the matches in file-number order, the
    // first made current with the patients in file-number order; "Próximo" enabled for two or more.
    void searchByName();
    // Search by the file number typed in its box; the patient order is kept.
    void searchByFileNumber();
    // "Próximo": the next match becomes current.
    void showNextMatch();
    // Hidden: the fields emptied, "Próximo" disabled, and the quick search hidden.
    void clearSearch();
    void clearMatches();
    void notFound(const QString& text);
    void fieldEntered(QLineEdit* field);
    void fieldLeft(QLineEdit* field);

    UpperCaseEdit* m_nameBox = nullptr;   // "Parte do Nome"
    QLineEdit* m_fileNumberBox = nullptr; // "Nº de Ficha"
    QPushButton* m_nextButton = nullptr;  // "Próximo"
    QLabel* m_nameLabel = nullptr;
    QLabel* m_fileNumberLabel = nullptr;

    data::DataModule& m_data;
    std::function<void()> m_refreshCurrentPatient;
    QPointer<QuickSearch> m_quick;
    // 32-bit and wider file numbers: patients past 32,767 are found and stepped through too.
    QVector<qint64> m_matches;
    int m_cursor = 0;
};

} // namespace search
