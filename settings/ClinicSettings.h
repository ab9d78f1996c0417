// The clinic parameters window ClinicSettings "Parâmetros Gerais...": the EMPRESA row and the logo preview.
#pragma once

#include <QFrame>
#include <QImage>
#include <QWidget>

class QGroupBox;
class QToolButton;

namespace controls {
class DataSource;
class DBEdit;
} // namespace controls

namespace data {
class DataModule;
}

namespace settings {

// A framed box showing a picture stretched to its inside (122 × 112 with the frame).
class LogoPreview : public QFrame {
    Q_OBJECT
public:
    explicit LogoPreview(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

class ClinicSettings : public QWidget {
    Q_OBJECT
public:
    // Each opening makes a new window; it works on the data module's EMPRESA row.
    explicit ClinicSettings(data::DataModule& data, QWidget* parent = nullptr);
    ~ClinicSettings() override;

    // Handlers.
    void FormActivate();
    void SpeedButton2Click();              // "Pastas...": choose the logo file
    void DBEdit11KeyPress(int key);        // Enter in the logo field loads the logo
    void DBEdit11Exit();                   // leaving the logo field loads the logo too

    // The working directory the window found when it was opened; it is back after the window closes.
    const QString& openingDirectory() const { return m_openingDirectory; }

    controls::DataSource* DataSourceEmpresa = nullptr;
    QGroupBox* GroupBox1 = nullptr;        // "Dados Empresa..."
    QList<controls::DBEdit*> Fields;       // the eleven boxes in tab order
    controls::DBEdit* DBEditCPE = nullptr;
    controls::DBEdit* DBEdit11 = nullptr;  // LOGOTE
    QToolButton* SpeedButton2 = nullptr;   // "Pastas..."
    LogoPreview* Image1 = nullptr;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Loads the file LOGOTE names into the preview; an empty LOGOTE empties it. A file that cannot be
    // read is reported, except that an activation does not report again the path it last reported.
    void loadLogo(bool fromActivation = false);

    data::DataModule& m_data;
    QString m_openingDirectory;
    QString m_reportedPath;
};

} // namespace settings
