// The application-wide looks of the front end: the application title, the
// program's icon and the fonts of the window and the grid.
#pragma once

#include <QFont>
#include <QIcon>
#include <QString>

// The application title, decoded: the name the desktop shows for the program
// and the caption of error boxes; never the window caption.
QString ApplicationTitle();

// Sets the application's name to its title, its desktop entry and its
// windows' icon before any window is created.
void ConfigureApplication();

// The program's icon, in every size it is rendered in.
QIcon ProgramIcon();

// The window's font (pixelHeight 12) or the grid's (13): the form's font
// family, with a Japanese family in its place where that one is missing.
QFont FormFont(int pixelHeight);
