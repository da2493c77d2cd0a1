// tela: steer the red car away from the falling black ones.

#include "app/tela.h"
#include "platform/application.h"

int main(int /*argc*/, char** argv)
{
    platform::Application application(argv[0]);
    application.CreateForm<game::Ttela>();
    return application.Run();
}
