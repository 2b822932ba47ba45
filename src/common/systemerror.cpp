/*
 * Turns an errno value into a fixed Chinese message. Related codes share one text: EACCES with
 * EPERM, EBUSY with ETXTBSY, and EMFILE with ENFILE.
 */
#include "systemerror.h"

#include <cerrno>

QString SystemErrorText(int error) {
    switch (error) {
    case ENOENT:
        return QStringLiteral("没有那个文件或目录");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
    case EDQUOT:
        return QStringLiteral("超出了磁盘配额");
    case EROFS:
        return QStringLiteral("文件系统是只读的");
    case EEXIST:
        return QStringLiteral("文件已经存在");
    case EISDIR:
        return QStringLiteral("这是一个文件夹");
    case ENOTDIR:
        return QStringLiteral("路径中有一部分不是文件夹");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EFBIG:
        return QStringLiteral("文件太大");
    case EIO:
        return QStringLiteral("读写设备出错");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被占用");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件太多");
    case EXDEV:
        return QStringLiteral("不能跨文件系统移动文件");
    case ELOOP:
        return QStringLiteral("符号链接太多");
    case ENOMEM:
        return QStringLiteral("内存不足");
    case EINVAL:
        return QStringLiteral("参数无效");
    default:
        // Any unlisted code, including 0, gets the numbered text, e.g. "系统错误 0". For that reason
        // SafeFile::commit passes EIO when errno was left at zero.
        return QStringLiteral("系统错误 %1").arg(error);
    }
}
