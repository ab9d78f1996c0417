// A picture box showing a graphic field of the current row, at natural size or stretched to the box.
#pragma once

#include "controls/DataSource.h"
#include "controls/FieldLink.h"

#include <QFrame>
#include <QImage>

namespace controls {

class DBImage : public QFrame {
    Q_OBJECT
public:
    explicit DBImage(QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    const QString& dataField() const { return m_link.fieldName(); }

    // Stretched: the picture fills the box; otherwise it shows unscaled from the top left, or
    // centred when told so.
    void setStretch(bool stretch);
    bool stretch() const { return m_stretch; }
    void setCentered(bool centered);

    // The picture shown; null when the field is empty or holds no readable picture.
    const QImage& picture() const { return m_picture; }
    // Writes picture data (a file's bytes) into the field, or empties it; false when refused.
    bool loadPicture(const QByteArray& data);
    bool clearPicture();

protected:
    // Turns the field's bytes (empty for an empty field) into the picture shown; a null image when unreadable.
    // A box for pictures stored in another form reads them here.
    virtual QImage readPicture(const QByteArray& bytes);
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;

private:
    void refresh();

    FieldLink m_link;
    QImage m_picture;
    bool m_stretch = false;
    bool m_centered = false;
};

} // namespace controls
