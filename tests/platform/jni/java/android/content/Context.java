// Stand-in for the device's Context: the one constant and method the television check uses.
package android.content;

public abstract class Context {
    public static final String UI_MODE_SERVICE = "uimode";

    public abstract Object getSystemService(String name);
}
