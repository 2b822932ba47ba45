#pragma once

#include <QPixmap>

// The program's picture: a bid sheet with a red check mark, drawn at the given size.
QPixmap programPicture(int size);
