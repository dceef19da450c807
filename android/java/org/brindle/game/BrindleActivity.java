// The game's activity on Android. The native side stores the running activity in currentActivity
// at start-up (platform/sdl/SdlAndroidJava.cpp), where Java lookups such as the television check
// (tv/AndroidTvHelper) read it. Built with the SDL Android project, which provides SDLActivity.
package org.brindle.game;

import org.libsdl.app.SDLActivity;

public class BrindleActivity extends SDLActivity {
    public static BrindleActivity currentActivity;
}
