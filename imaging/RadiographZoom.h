// "Ampliação de Imagem...": a window showing its own copy of a radiograph, fitted or at natural size.
#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace data {
class DataModule;
}

namespace imaging {

// Created afresh by each command, any number at once; each frees itself when closed. Its creation
// takes back the stored geometry of its window id, and its first showing centres it on the screen.
class RadiographZoom : public QWidget {
    Q_OBJECT
public:
    static constexpr int WindowId = 32;

    // Throws engine::EngineError when the stored geometry cannot be read.
    explicit RadiographZoom(data::DataModule& data, QWidget* parent = nullptr);

    // A copy of picture, stretched to the window, or unscaled at the top left with scrolling.
    void setPicture(const QImage& picture, bool naturalSize);
    const QImage& picture() const { return m_picture; }
    bool isNaturalSize() const { return m_naturalSize; }

    void BitBtn1Click(); // "Máximo"
    void BitBtn2Click(); // "Mínimo": back to the normal state
    // The four resizing buttons, on each press of a mouse button: one edge moves by one pixel, the
    // opposite one stays.
    void BitBtn3MouseDown(); // wider to the left
    void BitBtn5MouseDown(); // narrower from the left
    void BitBtn4MouseDown(); // taller upwards
    void BitBtn6MouseDown(); // shorter from the top

    QWidget* Panel1 = nullptr; // the tool panel
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QLabel* Image1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveEdge(int dx, int dy);

    QImage m_picture;
    bool m_naturalSize = false;
    bool m_centred = false;
};

} // namespace imaging
