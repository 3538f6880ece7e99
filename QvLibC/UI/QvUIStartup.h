// QvUIStartup.h: how the window toolkit joins the library start-up.
//
// The program's main (or a test) calls RegisterUIStartup before
// LibraryInitialize; it fills the toolkit's slots, InitColourScheme and then
// InitWindowRegistry (both after the screen metrics), and the graphics
// library's below them (RegisterGraphicsStartup).
#pragma once

void RegisterUIStartup();
