// Where the pictures and other resources a form names may come from: the
// program's own resources (":/..." or "qrc:..."), never the file system.
// Qt reads whatever file a form names, whole: a picture of /dev/zero or a
// rich-text style sheet importing it reads until Qt's 2 GB limit, and a
// picture naming a FIFO waits for a writer for ever. A dialog's forms come
// with the program, and so do their pictures; a form that names anything
// else is refused before anything of it is read.
//
// Checked, in a form as Qt's form reader takes it (FormReading.h):
//   - pictures and icons (pixmap, iconset and its state elements, brush
//     textures among them) and theme icon names, which Qt turns into paths;
//   - urls given as values (a browser's source is loaded);
//   - style sheets: every url(...) they name; a backslash, which could spell
//     one in escapes, and @import are refused outright;
//   - every text as Qt's rich-text readers read it: the images, background
//     images and style sheets its markup names (img, link, @import, style
//     attributes and elements), and the images it names as Markdown.
#pragma once

#include <QByteArray>
#include <QString>

namespace AUILib {

// Why form names a resource that is not the program's own, for a log, or a
// null text when it names none. The texts are read as rich text, so the
// form must be within the rich-text limits first (FormLimits.h).
QString FormResourceRefused(const QByteArray& form);

// Whether name is one of the program's own resources.
bool ProgramResource(const QString& name);

} // namespace AUILib
