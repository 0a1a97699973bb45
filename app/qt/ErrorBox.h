// The box in which the front end shows an error that left a handler: a stop
// icon, an OK button, the application title as its caption. The window holds
// the box as a function, so that whoever builds the window chooses the box.
#pragma once

#include <QString>
#include <functional>

using ErrorBox = std::function<void(const QString& caption, const QString& text)>;

// The real box, modal; returns when the user presses OK.
void ShowStopBox(const QString& caption, const QString& text);
