#include "app/Startup.h"
#include "platform/ui/Errors.h"

int main(int argc, char** argv)
{
    kalto::ui::Application app(argc, argv);
    return kalto::RunProgram(app);
}
