// Stand-in for the user-interface mode manager: the tests set the mode it reports.
package android.app;

public class UiModeManager {
    public static int currentModeType = 1;

    public int getCurrentModeType() {
        return currentModeType;
    }
}
