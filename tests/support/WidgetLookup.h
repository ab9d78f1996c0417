// Tests reach a window's parts by their object names, as a user finds them by what they are, never
// through public members.
#pragma once

#include <QObject>
#include <QString>

// The child of root named name, of type T. A missing or differently typed child stops the test
// program with a message naming both, rather than a null pointer further on.
template <typename T>
T* widget(const QObject* root, const QString& name)
{
    T* found = root ? root->findChild<T*>(name) : nullptr;
    if (!found)
        qFatal("no %s named \"%s\" in \"%s\"", T::staticMetaObject.className(), qPrintable(name),
               root ? qPrintable(root->objectName()) : "(none)");
    return found;
}
