#pragma once

#include <QString>

// The operating system's reason for a failed file operation, in Chinese like every other
// message of the program ("没有那个文件或目录", "磁盘空间不足", …); an error without a text of
// its own reads "系统错误 N".
QString SystemErrorText(int error);
