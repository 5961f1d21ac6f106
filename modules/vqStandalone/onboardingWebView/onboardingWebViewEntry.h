#pragma once

// What the program looks up in the web view's library when the welcome
// pages first open. The program does not link the library.

class QUrl;
class QWidget;

namespace OnboardingWebViewEntry {

// The library's base name ("lib" and ".so" are added).
inline constexpr char kLibraryName[] = "ztnv7_onboardingWebView";
// The name of the function below, as the library exports it.
inline constexpr char kCreateFunction[] = "qovCreateOnboardingWebView";
using CreateFunction = QWidget* (*)(QWidget* parent, const QUrl& page);

} // namespace OnboardingWebViewEntry

// Makes the web view loading `page`, a child of `parent`.
extern "C" __attribute__((visibility("default"))) QWidget* qovCreateOnboardingWebView(QWidget* parent,
                                                                                     const QUrl& page);
