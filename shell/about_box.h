#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CAboutBox;
}

/// The About box of the Help menu: the program's name, version, icon and
/// ownership notice. OK and Esc close it.
class CAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit CAboutBox(QWidget* parent = nullptr);
    ~CAboutBox() override;

private:
    std::unique_ptr<Ui::CAboutBox> ui;
};
