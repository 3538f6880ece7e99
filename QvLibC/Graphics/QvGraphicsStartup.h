// QvGraphicsStartup.h: how the graphics library joins the library start-up.
//
// LibraryInitialize (QvLibC/Base/QvLibrary.h) cannot call up into this
// library; it runs the start-up slots that this library fills. The
// program's main (or a test) calls RegisterGraphicsStartup before
// LibraryInitialize. It also lends the screen metrics the back buffer
// (SetBackBufferFactory). The slots filled so far: InitPixelTables (after the
// clock, before the screen metrics). The colour scheme and the window
// registry add their slots here when they exist.
#pragma once

void RegisterGraphicsStartup();
