// Where the pictures and other resources a form names may come from: the
// program's own resources (":/...", cleaned as Qt cleans it, of a resource
// that exists), never the file system. The builder takes a picture's name as
// a file name relative to the working folder, where only a leading ':'
// names a resource: "qrc:/../../etc/passwd" is a file to it, and to the
// rich-text reader once no resource of that name is found.
// Qt reads whatever file a form names, whole: a picture of /dev/zero or a
// rich-text style sheet importing it reads until Qt's 2 GB limit, and a
// picture naming a FIFO waits for a writer for ever. A dialog's forms come
// with the program, and so do their pictures; a form that names anything
// else is refused before anything of it is read. A picture that stays within
// the resources but names none of them (a window icon of the program the
// form was drawn for) is dropped with a log line: Qt would show none. So is
// an empty name, which Qt would look for beside the working folder, and,
// without a log line, the "." the form editor writes in every theme icon,
// which Qt reads as the working folder itself.
//
// Checked, in a form as Qt's form reader takes it (FormReading.h):
//   - pictures and icons (pixmap, iconset and its state elements, brush
//     textures among them) and theme icon names, which Qt turns into paths;
//   - urls given as values (a browser's source is loaded);
//   - style sheets: every url(...) they name; a backslash, which could spell
//     one in escapes, and @import are refused outright;
//   - every text as Qt's rich-text readers read it, into a document that
//     loads nothing and notes what it is asked for: the images, background
//     images and style sheets its markup names (img, link, @import, style
//     attributes and elements), and, where a widget may read the text as
//     Markdown, the images it names so (inline, by reference or by a
//     shortcut reference, or in markup within it);
//   - the links of those same readings (anchors, Markdown links, reference
//     links and autolinks): a label that opens links hands its target to
//     the desktop's opener on one click, which opens a file as readily as
//     a web page. A link names a web address, http or https with a host
//     (OpenableLink); nothing else of a form reaches the opener.
// A widget may read a text as Markdown when it is a text edit's markdown,
// or a text of a widget given the Markdown format as Qt's builder reads an
// enum key: exactly, with case (a label reads its text again in its new
// format wherever the format stands). Qt's Markdown reader, and a label
// laying out what it made, slow down with the square of the spans of a
// text, so Markdown is read only there, and at most kMaxMarkdownText
// characters of it in a form.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace AUILib {

// Characters of Markdown in all the texts of a form, at most: a label with
// as many takes a quarter of a second to show at worst.
constexpr int kMaxMarkdownText = 1024;

// Why form names a resource that is not the program's own or links to
// anything but a web address or one of them, for a log, or a null text when
// it does neither. The texts are read as rich text, so the form must be
// within the rich-text limits first (FormLimits.h).
QString FormResourceRefused(const QByteArray& form);

// Whether name stays within the program's resources once cleaned as Qt
// cleans it (":/..."), whether or not a resource of that name exists.
bool WithinResources(const QString& name);

// The form with every picture that Qt would not find among the program's
// resources taken out: an empty name, which Qt reads as the working folder
// and then as that name with each picture suffix it knows (a FIFO there
// waits for ever), or one that stays within the resources and names none
// of them. A name of blanks alone is an empty name, as Qt's reader reads
// it. So, in an icon (a state or its own text), is the "." the form editor
// writes beside every theme icon, or any name that cleans to it ("./",
// "a/.."), which Qt reads as the working folder, naming no file; blanks
// around it, added by hand, are taken off first. A picture goes with its
// property or attribute, an icon's state alone while others stay. An icon
// left with no picture is left as Qt's builder leaves it: where Qt would
// make a null icon of the names that went (Qt's SVG engine gives one for an
// SVG picture it cannot read) and no theme it has stands for them, the icon
// goes with its property or attribute, so a button shows its text as in
// Qt's build; else it stays, with its theme's name, as the empty icon Qt
// would make, one state naming nothing within the resources in place of
// what went: it shows the theme's icon where the theme has it, else
// nothing, and takes an icon's room in its widget as Qt's does. Each name
// dropped, empty ones too, is added to dropped, for a log; the editor's
// "."s are not: they are no picture that went missing.
QByteArray DropMissingPictures(const QByteArray& form, QStringList* dropped);

// Whether name is one of the program's own resources that exists, spelt
// with a leading ':' and within ":/" once cleaned as Qt cleans it.
bool ProgramResource(const QString& name);

// Whether link, given to the desktop's opener as Qt gives it (as a URL read
// tolerantly), may be opened: an http or https address with a host.
bool OpenableLink(const QString& link);

} // namespace AUILib
