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

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void maximise();      // "Máximo"
    void restoreNormal(); // "Mínimo": back to the normal state
    // The four resizing buttons, on each press of a mouse button: one edge moves by one pixel, the
    // opposite one stays.
    void widen();    // wider to the left
    void narrow();   // narrower from the left
    void heighten(); // taller upwards
    void shorten();  // shorter from the top
    void moveEdge(int dx, int dy);

    QWidget* m_toolPanel = nullptr;
    QPushButton* m_maximiseButton = nullptr;
    QPushButton* m_restoreButton = nullptr;
    QPushButton* m_widerButton = nullptr;
    QPushButton* m_narrowerButton = nullptr;
    QPushButton* m_tallerButton = nullptr;
    QPushButton* m_shorterButton = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QLabel* m_pictureLabel = nullptr;

    QImage m_picture;
    bool m_naturalSize = false;
    bool m_centred = false;
};

} // namespace imaging
