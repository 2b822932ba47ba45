#pragma once

class QCoreApplication;

// Loads the toolkit's own Chinese translation (qtbase_zh_CN from the toolkit's translations
// folder), so the standard dialogs — file dialogs, print preview, context menus — speak the
// program's language. The translator lives as long as the application. Returns false when the
// translation is not installed; the dialogs then stay in English and nothing else changes.
bool InstallChineseTranslation(QCoreApplication& app);
