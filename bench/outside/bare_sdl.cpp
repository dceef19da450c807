// The baseline for the start-up and memory figures: a bare SDL program that opens a window (or
// SDL's dummy drivers when --headless), creates a renderer, clears and presents, and exits after
// --frames N frames or --seconds S seconds, presenting at about 60 frames a second when windowed.
// It does what every SDL game must do and nothing more, on the game's own path: on X11 the window's
// surface is shown by X11 itself (SDL_HINT_FRAMEBUFFER_ACCELERATION 0), as the game shows it.
// --sdl-default keeps SDL's own choice there (an OpenGL texture for the surface), the path a
// program that sets nothing takes.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    bool headless = false;
    bool sdlDefault = false;
    int frames = 1;
    double seconds = -1;
    int w = 1280, h = 720;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless") headless = true;
        if (a == "--sdl-default") sdlDefault = true;
        if (a == "--frames" && i + 1 < argc) frames = std::atoi(argv[++i]);
        if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        if (a == "--width" && i + 1 < argc) w = std::atoi(argv[++i]);
        if (a == "--height" && i + 1 < argc) h = std::atoi(argv[++i]);
    }
    if (headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return 2;
    if (const char* driver = SDL_GetCurrentVideoDriver();
        !sdlDefault && driver && std::strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!renderer) return 2;
    Uint64 start = SDL_GetTicks64();
    for (int n = 0;; ++n) {
        SDL_Event ev;
        bool quit = false;
        while (SDL_PollEvent(&ev))
            if (ev.type == SDL_QUIT) quit = true;
        SDL_SetRenderDrawColor(renderer, 90, 190, 245, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (quit) break;
        if (seconds >= 0 ? (SDL_GetTicks64() - start) >= seconds * 1000 : n + 1 >= frames) break;
        if (!headless) SDL_Delay(16);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
