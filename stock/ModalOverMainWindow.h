// Runs a form modally over the main window's rectangle (the whole program
// window), with the given parent as owner when there is no main window.
#pragma once
#include <windows.h>

class CFormWnd;

INT_PTR DoModalOverMainWindow(CFormWnd* form, CFormWnd* parent);
