// Item helpers: the usual kinds of item and the text an item prints for a value.
#include "printing/Report.h"

#include "engine/Field.h"

#include <QDateTime>
#include <QLocale>

namespace printing {

// Only kind, rect, text, style and alignment are set; every other member keeps its declared
// default, so the label has no frame, mask, choices or fill.
Item Item::label(const QRectF& rect, const QString& text, TextStyle style, Qt::Alignment alignment)
{
    Item item;
    item.kind = ItemKind::Label;
    item.rect = rect;
    item.text = text;
    item.style = style;
    item.alignment = alignment;
    return item;
}

Item Item::field(const QRectF& rect, const QString& fieldName, TextStyle style, Qt::Alignment alignment)
{
    // Built through label() so rect, style and alignment are set the same way; only the kind
    // changes, and text now holds the field name that display() is given the value of.
    Item item = label(rect, fieldName, style, alignment);
    item.kind = ItemKind::Field;
    return item;
}

Item Item::bar(const QRectF& rect, const QColor& fill)
{
    // The frame keeps its default of no sides, so the shape shows only its fill.
    Item item;
    item.kind = ItemKind::Shape;
    item.rect = rect;
    item.fill = fill;
    return item;
}

Item Item::image(const QRectF& rect, const QImage& picture, Frame frame)
{
    Item item;
    item.kind = ItemKind::Picture;
    item.rect = rect;
    item.picture = picture;
    item.frame = frame;
    return item;
}

QString Item::display(const QVariant& value) const
{
    // A null value becomes an empty string, which Qt compares equal to "", so a choice whose when
    // is empty matches both null and empty values.
    const QString stored = value.isNull() ? QString() : value.toString();
    // Choices come first, in list order, and the first exact, case-sensitive match wins.
    for (const ValueChoice& choice : choices)
        if (stored == choice.when)
            return choice.then;
    // Once otherwise is set, no value text is printed by this item, empty values included.
    if (otherwise)
        return *otherwise;
    // whenEmpty is only reached when otherwise is unset, e.g. doctorField prints "------".
    if (value.isNull() || stored.isEmpty())
        return whenEmpty;
    const int type = value.metaType().id();
    const bool number = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong
                        || type == QMetaType::Float || type == QMetaType::Short;
    // Checked before the mask, so a zero fee prints nothing rather than its masked zero.
    if (number && blankWhenZero && value.toDouble() == 0)
        return QString();
    // A mask only applies to numbers and dates; on any other type it is ignored.
    if (!mask.isEmpty()) {
        if (number)
            return engine::formatNumber(value.toDouble(), mask);
        if (type == QMetaType::QDateTime || type == QMetaType::QDate)
            return engine::formatDateTime(value.toDateTime(), mask);
    }
    // Only the date part is printed; any time of day is dropped.
    if (type == QMetaType::QDate || type == QMetaType::QDateTime)
        return engine::regionalDateText(value.toDate());
    // Under a Portuguese default locale, 2.5 prints as "2,5".
    if (number && type == QMetaType::Double)
        return QLocale().toString(value.toDouble(), 'g', 15);
    return stored;
}

} // namespace printing
