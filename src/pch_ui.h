// Precompiled header of tellaron_ui.
#pragma once
#include "pch_core.h"
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QWidget>
