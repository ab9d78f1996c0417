// The painted book: a column per doctor (a day) or per day (a doctor's week), a row per appointment length.
#pragma once

#include "appointments/Appointment.h"

#include <QHash>
#include <QList>
#include <QStaticText>
#include <QWidget>

namespace appointments {

struct BookColumn {
    int doctor = 0;
    QDate day;
    QString title;
};

class AppointmentGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int HeaderHeight = 34;
    static constexpr int HourWidth = 48;
    static constexpr int RowHeight = 22;
    static constexpr int MinimumColumnWidth = 130;

    explicit AppointmentGrid(QWidget* parent = nullptr);

    void setFrame(const QList<BookColumn>& columns, const OpeningHours& hours, int stepMinutes);
    void setAppointments(const QList<Appointment>& appointments);
    // Procedure descriptions by code, shown in place of the codes.
    void setProcedureNames(const QHash<QString, QString>& names) { m_procedureNames = names; }
    const QList<BookColumn>& columns() const { return m_columns; }
    const QList<Appointment>& appointments() const { return m_appointments; }
    int stepMinutes() const { return m_step; }
    qint64 selectedRow() const { return m_selected; }
    void select(qint64 row);

    // Where things are drawn (for the tests, which press where a user would).
    QRect cellRect(int column, const QTime& start) const;
    QRect appointmentRect(const Appointment& appointment) const;
    const Appointment* appointmentAt(const QPoint& point) const;

    QSize sizeHint() const override;

signals:
    void bookRequested(int column, const QTime& start, int minutes); // 0: the doctor's appointment length
    void moveRequested(qint64 row, int column, const QTime& start);
    void resizeRequested(qint64 row, int minutes);
    void openRequested(qint64 row);
    void selectionChanged(qint64 row);

protected:
    bool event(QEvent* event) override; // the whole appointment as a tip
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    enum class Drag { None, Book, Move, Resize };
    int rowCount() const;
    int columnWidth() const;
    int columnAt(int x) const; // -1 outside the columns
    int rowAt(int y) const;    // clamped to the rows
    QTime rowTime(int row) const;
    int minuteY(int minuteOfDay) const;
    void paintAppointment(QPainter& p, const Appointment& a, const QRect& box) const;
    void paintDragPreview(QPainter& p) const;
    const QStaticText& staticText(const QString& text) const;

    QList<BookColumn> m_columns;
    QList<Appointment> m_appointments;
    OpeningHours m_hours;
    QHash<QString, QString> m_procedureNames;
    mutable QHash<QString, QStaticText> m_texts;
    int m_lineHeight = 16;
    int m_step = 15;
    qint64 m_selected = 0;

    Drag m_drag = Drag::None;
    const Appointment* m_dragged = nullptr;
    int m_pressColumn = -1;
    int m_pressRow = 0;
    int m_grabOffsetRows = 0; // rows between the dragged appointment's start and the press
    int m_currentColumn = -1;
    int m_currentRow = 0;
    int m_currentY = 0;
};

} // namespace appointments
