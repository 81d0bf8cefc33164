#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <source_location>

// The one object of type T called objectName below parent, as automation finds a control. A
// control that is missing, or whose name two controls share, stops the test there, naming what
// it looked for and the line that asked.
template <typename T>
T* child(const QObject& parent, const char* objectName,
         std::source_location where = std::source_location::current()) {
    const QList<T*> found = parent.findChildren<T*>(QLatin1String(objectName));
    if (found.size() != 1) {
        qFatal("%s:%u: %s %s called \"%s\" below \"%s\"", where.file_name(), unsigned(where.line()),
               found.isEmpty() ? "no" : "more than one", T::staticMetaObject.className(),
               objectName, qPrintable(parent.objectName()));
    }
    return found.constFirst();
}
