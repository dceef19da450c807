// Stand-in for the game's activity: it holds the running activity in currentActivity and hands
// out the mode manager. serviceFailure makes getSystemService throw, as a device in a bad state
// might.
package org.brindle.game;

import android.app.UiModeManager;
import android.content.Context;

public class BrindleActivity extends Context {
    public static BrindleActivity currentActivity = new BrindleActivity();
    public static boolean serviceFailure = false;

    @Override
    public Object getSystemService(String name) {
        if (serviceFailure) throw new IllegalStateException("system services are not ready");
        return UI_MODE_SERVICE.equals(name) ? new UiModeManager() : null;
    }
}
