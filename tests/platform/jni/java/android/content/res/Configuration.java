// Stand-in for the device's Configuration: the user-interface mode types.
package android.content.res;

public class Configuration {
    public static final int UI_MODE_TYPE_NORMAL = 1;
    public static final int UI_MODE_TYPE_TELEVISION = 4;
}
