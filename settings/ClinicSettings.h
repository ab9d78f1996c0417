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

    // The working directory the window found when it was opened; it is back after the window closes.
    const QString& openingDirectory() const { return m_openingDirectory; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // On activation: the first EMPRESA row, and its logo when LOGOTE names one.
    void showClinicRow();
    void chooseLogoFile();       // "Pastas...": choose the logo file
    void loadLogoOnKey(int key); // Enter in the logo field loads the logo
    // Loads the file LOGOTE names into the preview; an empty LOGOTE empties it. A file that cannot be
    // read is reported, except that an activation does not report again the path it last reported.
    void loadLogo(bool fromActivation = false);
    void checkHour(const QString& fieldName); // the opening and closing hours

    data::DataModule& m_data;
    controls::DataSource* m_clinicSource = nullptr;
    QGroupBox* m_clinicBox = nullptr;     // "Dados Empresa..."
    QList<controls::DBEdit*> m_fields;    // the eleven boxes in tab order
    QList<controls::DBEdit*> m_hourBoxes; // HORAABERTURA, HORAFECHO
    controls::DBEdit* m_postalCodeBox = nullptr;
    controls::DBEdit* m_logoFileBox = nullptr; // LOGOTE
    QToolButton* m_chooseLogoButton = nullptr; // "Pastas..."
    LogoPreview* m_logoPreview = nullptr;
    QString m_openingDirectory;
    QString m_reportedPath;
};

} // namespace settings
