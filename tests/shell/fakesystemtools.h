#pragma once

#include "systeminfotool.h"

#include <QMap>
#include <QSet>
#include <QStringList>

// A registry, file system and process starter for tests: answers from its tables and records
// what it was asked and what it started.
class FakeSystemTools : public SystemTools {
public:
    QMap<QString, QString> registry; // "key|name" -> text
    QSet<QString> files;
    bool startWorks = true;

    mutable QStringList asked; // "key|name" and "file:path", in order
    QStringList started;

    QString machineRegistryText(const QString& key, const QString& name) const override {
        asked << key + u'|' + name;
        return registry.value(key + u'|' + name);
    }
    bool isFile(const QString& path) const override {
        asked << QStringLiteral("file:") + path;
        return files.contains(path);
    }
    bool startProgram(const QString& path) override {
        started << path;
        return startWorks;
    }
};
