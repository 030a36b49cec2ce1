#include "shell/about_box.h"

#include "ui_about_box.h"

// The resources live in the shell's static library, where the linker would
// drop their self-registration; registering twice is harmless. Outside any
// namespace, because the macro declares the registration function.
static void RegisterResources()
{
    Q_INIT_RESOURCE(resources);
}

CAboutBox::CAboutBox(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CAboutBox>())
{
    RegisterResources();
    ui->setupUi(this);
}

CAboutBox::~CAboutBox() = default;
