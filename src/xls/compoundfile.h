#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <initializer_list>

typedef struct _GsfOutput GsfOutput;
typedef struct _GsfOutfile GsfOutfile;

// An OLE2 compound file (the container of an .xls workbook) that holds one stream, written
// through libgsf onto a file this class opens and closes itself. The destructor abandons an
// unfinished file: it is closed as it is, and the caller removes it.
class CompoundFileWriter {
public:
    CompoundFileWriter() = default;
    ~CompoundFileWriter();
    CompoundFileWriter(const CompoundFileWriter&) = delete;
    CompoundFileWriter& operator=(const CompoundFileWriter&) = delete;

    // Creates the file (replacing one of that name) and begins the stream. False with error().
    bool open(const QString& path, const char* streamName);
    // The stream to write into; owned by this object.
    GsfOutput* stream() const { return m_stream; }
    // Ends the stream, writes the file's directory and sector tables and closes the file. False
    // with error() when anything could not be written.
    bool close();

    // Why the last step failed: the file name and the system's reason.
    const QString& error() const { return m_error; }
    // Why writing into the stream failed (after a failed write), for error().
    QString streamError() const;

private:
    void release();

    QString m_path;
    std::FILE* m_file = nullptr;
    GsfOutput* m_output = nullptr;
    GsfOutfile* m_container = nullptr;
    GsfOutput* m_stream = nullptr;
    QString m_error;
};

// One stream of a compound file, read whole: the first of the names asked for that the file
// holds (its name in `name`). When the file cannot be read `bytes` is empty and `error` says
// why, with the file name.
struct CompoundStream {
    QByteArray bytes;
    QString name;
    QString error;
};
CompoundStream ReadCompoundStream(const QString& path, std::initializer_list<const char*> names,
                                  qint64 maximumBytes);
