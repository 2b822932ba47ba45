/*
 * Writes and reads the OLE2 compound file that holds an .xls workbook, through libgsf, which is
 * initialised once per process. CompoundFileWriter::open opens the file with stdio, wraps it in a
 * gsf output, places an MSOLE container on that and adds one child stream. The caller writes into
 * stream() and then calls close(), which closes the stream, the container and the output, then
 * flushes and closes the FILE so that late disk errors are reported. ReadCompoundStream reads the
 * first present stream among the given names whole, within a size limit.
 */
#include "compoundfile.h"
#include "systemerror.h"

#include <QFile>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <cerrno>
#include <mutex>

namespace {

void initialiseGsf() {
    static std::once_flag once;
    // gsf_init runs only once, however many writers and readers start, from any thread.
    std::call_once(once, [] { gsf_init(); });
}

QString reasonOf(const GError* error) {
    return error && error->message ? QString::fromUtf8(error->message) : QString();
}

// Drops a GObject reference when it goes out of scope.
template <typename T> struct Unref {
    T* object = nullptr;
    ~Unref() {
        if (object)
            g_object_unref(object);
    }
};

} // namespace

CompoundFileWriter::~CompoundFileWriter() {
    release();
}

bool CompoundFileWriter::open(const QString& path, const char* streamName) {
    initialiseGsf();
    m_path = path;
    m_file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!m_file) {
        m_error = path + QStringLiteral("：") + SystemErrorText(errno);
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    // With keep_open TRUE, gsf leaves the FILE open, so the fflush and fclose in close() can
    // report their own errors.
    m_output = gsf_output_stdio_new_FILE(name.constData(), m_file, TRUE);
    if (m_output)
        m_container = gsf_outfile_msole_new(m_output);
    if (m_container)
        m_stream = gsf_outfile_new_child(m_container, streamName, FALSE);
    // Each object is created only if the one below it exists, so this single check covers every
    // step.
    if (!m_stream) {
        m_error = path + QStringLiteral("：无法建立工作簿的文件结构");
        release();
        return false;
    }
    return true;
}

QString CompoundFileWriter::streamError() const {
    for (GsfOutput* output : {m_stream, m_output})
        if (output)
            if (const QString reason = reasonOf(gsf_output_error(output)); !reason.isEmpty())
                return m_path + QStringLiteral("：") + reason;
    return m_path + QStringLiteral("：写入失败");
}

bool CompoundFileWriter::close() {
    // Must only follow a successful open(), because m_stream is used without a check.
    bool closed = gsf_output_close(m_stream);
    // Closing the container writes the directory, the sector tables and the header.
    if (!gsf_output_is_closed(GSF_OUTPUT(m_container)))
        closed = gsf_output_close(GSF_OUTPUT(m_container)) && closed;
    // Each close call is made before && tests the earlier result, so every layer is still closed
    // after a failure.
    if (!gsf_output_is_closed(m_output))
        closed = gsf_output_close(m_output) && closed;
    // This is taken before the unrefs below, because streamError() asks the outputs for their
    // errors.
    if (!closed)
        m_error = streamError();
    g_object_unref(m_stream);
    g_object_unref(m_container);
    g_object_unref(m_output);
    m_stream = nullptr;
    m_container = nullptr;
    m_output = nullptr;
    // The buffered bytes reach the disk here; a full disk may first show now.
    errno = 0;
    // errno is cleared first, so a nonzero flushError comes from this flush. Each errno value is
    // captured straight after its call.
    const bool written = std::fflush(m_file) == 0 && !std::ferror(m_file);
    const int flushError = errno;
    const bool fileClosed = std::fclose(m_file) == 0;
    const int closeError = errno;
    m_file = nullptr;
    // A flush or close failure supplies the message only when the gsf layers closed without error;
    // the flush's reason is preferred.
    if (closed && (!written || !fileClosed))
        m_error =
            m_path + QStringLiteral("：") + SystemErrorText(flushError ? flushError : closeError);
    return closed && written && fileClosed;
}

void CompoundFileWriter::release() {
    // Closing the container also closes its stream and the file output beneath it.
    for (GsfOutput* output : {m_stream, GSF_OUTPUT(m_container), m_output}) {
        if (!output)
            continue;
        if (!gsf_output_is_closed(output))
            gsf_output_close(output);
        g_object_unref(output);
    }
    if (m_file)
        std::fclose(m_file);
    m_stream = nullptr;
    m_container = nullptr;
    m_output = nullptr;
    m_file = nullptr;
}

CompoundStream ReadCompoundStream(const QString& path, std::initializer_list<const char*> names,
                                  qint64 maximumBytes) {
    initialiseGsf();
    CompoundStream result;
    const auto fail = [&](const QString& reason) {
        result.bytes.clear();
        result.error = path + QStringLiteral("：") + reason;
        return result;
    };
    GError* error = nullptr;
    // The Unref holders release in reverse order of declaration (stream, container, then input) on
    // every return path.
    Unref<GsfInput> input{gsf_input_stdio_new(QFile::encodeName(path).constData(), &error)};
    if (!input.object) {
        const QString reason = reasonOf(error);
        g_clear_error(&error);
        return fail(reason.isEmpty() ? QStringLiteral("无法打开文件") : reason);
    }
    Unref<GsfInfile> container{gsf_infile_msole_new(input.object, &error)};
    if (!container.object) {
        g_clear_error(&error);
        return fail(QStringLiteral("不是Excel工作簿文件"));
    }
    Unref<GsfInput> stream;
    for (const char* name : names) {
        stream.object = gsf_infile_child_by_name(container.object, name);
        if (stream.object) {
            result.name = QString::fromLatin1(name);
            break;
        }
    }
    if (!stream.object)
        return fail(QStringLiteral("不是Excel工作簿文件"));
    const gsf_off_t size = gsf_input_size(stream.object);
    if (size < 0 || size > maximumBytes)
        return fail(QStringLiteral("工作簿过大"));
    result.bytes.resize(static_cast<qsizetype>(size));
    // A zero-length stream keeps empty bytes without a read.
    if (size > 0 && !gsf_input_read(stream.object, static_cast<size_t>(size),
                                    reinterpret_cast<guint8*>(result.bytes.data())))
        return fail(QStringLiteral("读取失败"));
    return result;
}
